#include "platform/llm/LlamaCppSession.h"

#include "platform/llm/LlamaCppContext.h"
#include "platform/llm/LlmWorkerJob.h"
#include "platform/llm/PieceRelay.h"

#include <string>
#include <utility>

namespace vellis {

LlamaCppSession::LlamaCppSession(std::shared_ptr<LlamaCppContext> context, LlmSamplerConfig sampler)
    : _context(std::move(context)), _sampler(sampler) {}

void LlamaCppSession::checkOpen() const {
    if (_isClosed) throw LlmRuntimeError("The language-model session is closed.");
}

QCoro::Task<QString> LlamaCppSession::sendMessage(QString text) {
    checkOpen();
    QCoro::Task<std::string> answering = runLlmJob(
        [context = _context, sampler = _sampler, stop = _stop, message = text.toStdString()] {
            std::string answer;
            context->generate(message, sampler, *stop,
                              [&answer](const std::string& piece) { answer += piece; });
            return answer;
        },
        llmComputeThread());
    const std::string answer = co_await answering;
    co_return QString::fromStdString(answer);
}

QCoro::Task<> LlamaCppSession::streamMessage(QString text, PieceCallback onPiece) {
    checkOpen();
    PieceRelay relay(std::move(onPiece));
    QCoro::Task<bool> answering = runLlmJob(
        [context = _context, sampler = _sampler, stop = _stop, message = text.toStdString(),
         send = relay.sender()] {
            context->generate(message, sampler, *stop, send);
            return true;
        },
        llmComputeThread());
    std::exception_ptr failure;
    try {
        co_await answering;
    } catch (const std::exception&) {
        failure = std::current_exception();
    }
    // Pieces still on their way are handed over before the stream counts as ended.
    relay.deliverPending();
    if (failure) std::rethrow_exception(failure);
}

void LlamaCppSession::stopGeneration() {
    _stop->store(true);
}

QCoro::Task<> LlamaCppSession::close() {
    _stop->store(true);
    _isClosed = true;
    co_return;
}

}  // namespace vellis
