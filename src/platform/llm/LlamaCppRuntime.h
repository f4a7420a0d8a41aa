#pragma once

#include "platform/llm/LlmInstallIndex.h"
#include "platform/llm/LlmRuntime.h"

#include <QString>

#include <atomic>
#include <memory>

namespace vellis {

// The language-model runtime over llama.cpp, for GGUF model files. Installed models live in one
// folder under their file names, with a record of each one's family; only an installed model
// opens. Loading and generating run on worker threads.
class LlamaCppRuntime final : public LlmRuntime {
public:
    explicit LlamaCppRuntime(QString modelsFolder);
    // A load still running is abandoned.
    ~LlamaCppRuntime() override;

    // Checks that the file is a GGUF model and copies it into the models folder unless it is
    // already there. Throws LlmRuntimeError naming the file.
    QCoro::Task<> installFromFile(QString path, LlmModelFamily family) override;
    // A model with a damaged file fails with LlmRuntimeError naming the file; the file stays.
    // The backend is a preference: this runtime always runs on the CPU (see backend()).
    QCoro::Task<std::shared_ptr<LlmRuntimeModel>> open(QString fileName, int maxTokens,
                                                       LlmBackend backend) override;
    QCoro::Task<bool> isInstalled(QString fileName) override;
    QCoro::Task<> uninstall(QString fileName) override;

    const QString& modelsFolder() const { return _modelsFolder; }

private:
    // The path of an installed file; throws for names that would leave the folder.
    QString installedPath(const QString& fileName) const;

    QString _modelsFolder;
    LlmInstallIndex _index;
    // Shared with loads in flight, which may outlive the runtime.
    std::shared_ptr<std::atomic<bool>> _abandonLoads = std::make_shared<std::atomic<bool>>(false);
};

}  // namespace vellis
