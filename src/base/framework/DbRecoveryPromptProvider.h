#pragma once

#include "base/framework/DbRecoveryPromptController.h"
#include "base/framework/ProviderContainer.h"

namespace vellis {

inline const Provider<DbRecoveryPromptController> dbRecoveryPromptProvider{
    "dbRecoveryPrompt", [](Ref&) { return std::make_shared<DbRecoveryPromptController>(); }};

}  // namespace vellis
