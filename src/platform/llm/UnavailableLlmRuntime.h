#pragma once

#include "platform/llm/LlmRuntime.h"

namespace vellis {

// The runtime of a build that carries no on-device language-model engine: nothing is ever
// installed, so every language model counts as missing and capture takes its "models missing"
// path. Installing and opening fail with LlmRuntimeError.
class UnavailableLlmRuntime final : public LlmRuntime {
public:
    std::optional<QString> cannotInstallReason() const override { return unavailableMessage(); }
    QCoro::Task<> installFromFile(const QString& path, LlmModelFamily family) override;
    QCoro::Task<std::shared_ptr<LlmRuntimeModel>> open(const QString& fileName, int maxTokens,
                                                       LlmBackend backend) override;
    QCoro::Task<bool> isInstalled(const QString& fileName) override;
    QCoro::Task<> uninstall(const QString& fileName) override;

    static const QString& unavailableMessage();
};

}  // namespace vellis
