/*
 * Provides the controller of the recovery gate, built by the factory with the gate lowered.
 */
#pragma once

#include "core/framework/DbRecoveryPromptController.h"
#include "core/framework/ProviderContainer.h"

namespace vellis {

inline const Provider<DbRecoveryPromptController> dbRecoveryPromptProvider{
    "dbRecoveryPrompt", [](Ref&) { return std::make_shared<DbRecoveryPromptController>(); }};

}  // namespace vellis
