#pragma once

#include "platform/llm/LlmRuntime.h"

namespace vellis {

// The runtime of a build that carries no on-device language-model engine: nothing is ever
// installed, so every language model counts as missing and capture takes its "models missing"
// path. Installing and opening fail with LlmRuntimeError.
class UnavailableLlmRuntime final : public LlmRuntime {
public:
    std::optional<QString> cannotInstallReason() const override { return unavailableMessage(); }
    QCoro::Task<> installFromFile(QString path, LlmModelFamily family) override;
    QCoro::Task<std::shared_ptr<LlmRuntimeModel>> open(QString fileName, int maxTokens,
                                                       LlmBackend backend) override;
    QCoro::Task<bool> isInstalled(QString fileName) override;
    QCoro::Task<> uninstall(QString fileName) override;

    static const QString& unavailableMessage();
};

}  // namespace vellis
