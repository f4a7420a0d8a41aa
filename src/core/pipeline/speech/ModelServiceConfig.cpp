#include "core/pipeline/speech/ModelServiceConfig.h"

#include "core/pipeline/models/ModelCatalogue.h"

namespace vellis {

ModelServiceConfig modelServiceConfig(AsrModel speechModel, std::optional<LlmModel> selectedLlm,
                                      bool llmBackendIsGpu, std::optional<int> transcriptionGpuDevice) {
    const LlmModel llm = resolveLlm(selectedLlm);
    return ModelServiceConfig{
        .speechModel = speechModel,
        .llm = llm,
        .useGpuForLlm = llm != LlmModel::e4b && llmBackendIsGpu,
        .transcriptionGpuDevice = transcriptionGpuDevice,
    };
}

}  // namespace vellis
