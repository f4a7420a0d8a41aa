#pragma once

#include "platform/llm/LlmRuntime.h"

#include <atomic>
#include <memory>

namespace vellis {

class LlamaCppContext;

// One conversation with a llama.cpp model: one user message, answered on a worker thread.
class LlamaCppSession final : public LlmSession {
public:
    LlamaCppSession(std::shared_ptr<LlamaCppContext> context, LlmSamplerConfig sampler);

    QCoro::Task<QString> sendMessage(QString text) override;
    QCoro::Task<> streamMessage(QString text, PieceCallback onPiece) override;
    // Also before the answer starts: the answer then ends at once, empty.
    void stopGeneration() override;
    QCoro::Task<> close() override;

private:
    void checkOpen() const;

    std::shared_ptr<LlamaCppContext> _context;
    LlmSamplerConfig _sampler;
    // Shared with the running generation, which may outlive the session.
    std::shared_ptr<std::atomic<bool>> _stop = std::make_shared<std::atomic<bool>>(false);
    bool _isClosed = false;
};

}  // namespace vellis
