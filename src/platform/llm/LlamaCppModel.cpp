#include "platform/llm/LlamaCppModel.h"

#include "platform/llm/LlamaCppContext.h"
#include "platform/llm/LlamaCppSession.h"

#include <utility>

namespace vellis {

LlamaCppModel::LlamaCppModel(std::shared_ptr<LlamaCppContext> context) : _context(std::move(context)) {}

QCoro::Task<std::shared_ptr<LlmSession>> LlamaCppModel::createSession(LlmSamplerConfig sampler) {
    if (!_context || _context->isClosed()) throw LlmRuntimeError("The language model is closed.");
    co_return std::make_shared<LlamaCppSession>(_context, sampler);
}

QCoro::Task<> LlamaCppModel::close() {
    if (auto context = std::exchange(_context, nullptr)) context->close();
    co_return;
}

}  // namespace vellis
