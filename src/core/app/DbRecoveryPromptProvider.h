#pragma once

#include "core/app/DbRecoveryPromptController.h"
#include "core/app/ProviderContainer.h"

namespace vellis {

inline const Provider<DbRecoveryPromptController> dbRecoveryPromptProvider{
    "dbRecoveryPrompt", [](Ref&) { return std::make_shared<DbRecoveryPromptController>(); }};

}  // namespace vellis
