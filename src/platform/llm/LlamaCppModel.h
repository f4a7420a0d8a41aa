#pragma once

#include "platform/llm/LlmRuntime.h"

#include <memory>

namespace vellis {

class LlamaCppContext;

// A model llama.cpp holds in memory. It runs on the CPU whatever backend was asked for: this
// build of the library has no GPU backend.
class LlamaCppModel final : public LlmRuntimeModel {
public:
    explicit LlamaCppModel(std::shared_ptr<LlamaCppContext> context);

    QCoro::Task<std::shared_ptr<LlmSession>> createSession(LlmSamplerConfig sampler) override;
    // A running generation ends soon after; the memory is freed once it has.
    QCoro::Task<> close() override;
    LlmBackend backend() const override { return LlmBackend::Cpu; }

private:
    std::shared_ptr<LlamaCppContext> _context;
};

}  // namespace vellis
