#pragma once

#include "core/pipeline/models/LlmModel.h"
#include "core/pipeline/speech/AsrModel.h"

#include <optional>

namespace vellis {

// The settings one model service is built for; a change of any of them means a new service.
struct ModelServiceConfig {
    AsrModel speechModel = AsrModel::base;
    LlmModel llm = LlmModel::e2b;
    bool useGpuForLlm = false;
    std::optional<int> transcriptionGpuDevice;  // carried along; no effect on this platform

    bool operator==(const ModelServiceConfig&) const = default;
};

// The configuration for the capture settings. The larger E4B model always runs on the CPU, so
// for it the backend setting makes no difference.
ModelServiceConfig modelServiceConfig(AsrModel speechModel, std::optional<LlmModel> selectedLlm,
                                      bool llmBackendIsGpu, std::optional<int> transcriptionGpuDevice);

}  // namespace vellis
