#include "platform/llm/UnavailableLlmRuntime.h"

namespace vellis {

const QString& UnavailableLlmRuntime::unavailableMessage() {
    static const QString message =
        QStringLiteral("The on-device language-model runtime is not available in this build.");
    return message;
}

QCoro::Task<> UnavailableLlmRuntime::installFromFile(QString, LlmModelFamily) {
    throw LlmRuntimeError(unavailableMessage());
    co_return;
}

QCoro::Task<std::shared_ptr<LlmRuntimeModel>> UnavailableLlmRuntime::open(QString, int, LlmBackend) {
    throw LlmRuntimeError(unavailableMessage());
    co_return std::shared_ptr<LlmRuntimeModel>();
}

QCoro::Task<bool> UnavailableLlmRuntime::isInstalled(QString) {
    co_return false;
}

// Nothing can be installed, so there is nothing to remove.
QCoro::Task<> UnavailableLlmRuntime::uninstall(QString) {
    co_return;
}

}  // namespace vellis
