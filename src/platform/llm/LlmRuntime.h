#pragma once

#include "base/framework/VellisError.h"

#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

namespace vellis {

// The kind of model a language-model file holds; the runtime picks its prompt template by it.
enum class LlmModelFamily { GemmaInstructionTuned, General };

// Where the runtime runs the opened model.
enum class LlmBackend { Cpu, Gpu };

// The sampler settings the program chooses per session; everything else is the runtime's default.
struct LlmSamplerConfig {
    int seed = 1;
    int topK = 40;
    double temperature = 0.6;

    bool operator==(const LlmSamplerConfig&) const = default;
};

// A failure reported by the language-model runtime (installing, opening, generating).
VELLIS_DECLARE_ERROR(LlmRuntimeError, VellisError);

// One conversation with an opened model. A session answers one user message; the shaper makes
// a fresh session for every attempt.
class LlmSession {
public:
    using PieceCallback = std::function<void(const QString& piece)>;

    virtual ~LlmSession() = default;

    // Sends one user text message and completes with the whole response.
    virtual QCoro::Task<QString> sendMessage(QString text) = 0;

    // Sends one user text message and hands each generated piece to onPiece, on the calling
    // thread, in order; completes when the response has ended (also after stopGeneration()).
    virtual QCoro::Task<> streamMessage(QString text, PieceCallback onPiece) = 0;

    // Asks a running generation to end soon; the running send or stream then completes with
    // what was generated so far. May throw LlmRuntimeError.
    virtual void stopGeneration() = 0;

    virtual QCoro::Task<> close() = 0;
};

// A model the runtime has opened and holds in memory.
class LlmRuntimeModel {
public:
    virtual ~LlmRuntimeModel() = default;

    virtual QCoro::Task<std::shared_ptr<LlmSession>> createSession(LlmSamplerConfig sampler) = 0;

    // Frees the model; no session may run any more.
    virtual QCoro::Task<> close() = 0;

    // Where the model actually runs: a runtime without the backend that was asked for falls back
    // to the other one.
    virtual LlmBackend backend() const = 0;
};

// The on-device language-model runtime. It keeps its own installations of model files, known
// by the file's name.
class LlmRuntime {
public:
    virtual ~LlmRuntime() = default;

    // Why this runtime can never install a model, or none when it can. A runtime that cannot is
    // asked first, so a model file is not fetched for nothing.
    virtual std::optional<QString> cannotInstallReason() const { return std::nullopt; }
    // Installs the model file at path (copying or indexing it as the runtime needs).
    virtual QCoro::Task<> installFromFile(QString path, LlmModelFamily family) = 0;

    // Opens an installed model as the active model.
    virtual QCoro::Task<std::shared_ptr<LlmRuntimeModel>> open(QString fileName, int maxTokens,
                                                               LlmBackend backend) = 0;

    virtual QCoro::Task<bool> isInstalled(QString fileName) = 0;
    virtual QCoro::Task<> uninstall(QString fileName) = 0;
};

}  // namespace vellis
