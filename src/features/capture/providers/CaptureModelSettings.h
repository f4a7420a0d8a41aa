#pragma once

#include "core/pipeline/models/LlmModel.h"
#include "core/pipeline/speech/AsrModel.h"
#include "platform/llm/LlmRuntime.h"

#include <optional>

namespace vellis {

// The capture settings that decide which models a capture runs, with the values a fresh
// installation settles on (no stored preference).
struct CaptureModelSettings {
    AsrModel asrModel = AsrModel::base;
    LlmBackend gemmaBackend = LlmBackend::Gpu;
    std::optional<int> asrGpuDevice;
    std::optional<LlmModel> selectedLlm;  // none: the default model

    bool operator==(const CaptureModelSettings&) const = default;
};

}  // namespace vellis
