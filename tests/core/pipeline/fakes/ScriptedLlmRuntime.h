#pragma once

#include "platform/llm/LlmRuntime.h"

#include "ManualClock.h"

#include <QString>
#include <QStringList>

#include <coroutine>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace vellis::testing {

class ScriptedLlmSession;

// One scripted answer of the fake model.
struct ScriptedReply {
    QStringList pieces;              // streamed one by one; sent whole as their concatenation
    qint64 msPerPiece = 0;           // the fake clock moves this far before each piece
    bool holdUntilStopped = false;   // after the pieces, the answer waits for stopGeneration()
    std::optional<QString> failure;  // thrown as LlmRuntimeError after the pieces
    int realMsBeforePiece = 0;       // each piece arrives this long after the last, on a real timer

    static ScriptedReply text(const QString& answer) { return ScriptedReply{{answer}}; }
};

// What one session of the fake model saw.
struct ScriptedSessionRecord {
    LlmSamplerConfig sampler;
    QString message;
    bool streamed = false;
    bool closed = false;
};

// A language model that answers from a script, in order; an exhausted script answers "".
class ScriptedLlmModel final : public LlmRuntimeModel, public std::enable_shared_from_this<ScriptedLlmModel> {
public:
    explicit ScriptedLlmModel(ManualClock* clock = nullptr) : _clock(clock) {}

    void queue(ScriptedReply reply) { _script.push_back(std::move(reply)); }
    void queueText(const QString& answer) { queue(ScriptedReply::text(answer)); }

    // Called with the session's index when a message arrives, before the answer starts.
    std::function<void(int sessionIndex)> onMessage;
    bool refuseStop = false;
    // Above 0, every answer starts this long after its message, on a real timer.
    int answerDelayMs = 0;

    // Ends every held answer as if it had been stopped.
    void releaseHeld();

    const std::vector<std::shared_ptr<ScriptedSessionRecord>>& sessions() const { return _sessions; }
    QStringList messages() const;
    int stopRequests() const { return _stopRequests; }
    bool isClosed() const { return _closed; }

    QCoro::Task<std::shared_ptr<LlmSession>> createSession(LlmSamplerConfig sampler) override;
    QCoro::Task<> close() override;
    // The backend it was last opened with, as a runtime that has both would answer.
    LlmBackend backend() const override { return openedOn; }

    LlmBackend openedOn = LlmBackend::Cpu;

private:
    friend class ScriptedLlmSession;
    ScriptedReply nextReply();

    ManualClock* _clock;
    std::deque<ScriptedReply> _script;
    std::vector<std::shared_ptr<ScriptedSessionRecord>> _sessions;
    std::vector<std::weak_ptr<ScriptedLlmSession>> _liveSessions;
    int _stopRequests = 0;
    bool _closed = false;
};

// A runtime that keeps installations in memory and opens one scripted model.
class ScriptedLlmRuntime final : public LlmRuntime {
public:
    struct OpenCall {
        QString fileName;
        int maxTokens;
        LlmBackend backend;
    };

    explicit ScriptedLlmRuntime(
        std::shared_ptr<ScriptedLlmModel> model = std::make_shared<ScriptedLlmModel>())
        : _model(std::move(model)) {}

    std::optional<QString> installFailure;    // thrown as LlmRuntimeError by installFromFile
    std::optional<QString> uninstallFailure;  // thrown as LlmRuntimeError by uninstall
    // Above 0, every call answers this long after it is made, on a real timer.
    int answerDelayMs = 0;

    const std::shared_ptr<ScriptedLlmModel>& model() const { return _model; }
    const std::vector<OpenCall>& openCalls() const { return _openCalls; }
    const std::set<QString>& installed() const { return _installed; }

    QCoro::Task<> installFromFile(QString path, LlmModelFamily family) override;
    QCoro::Task<std::shared_ptr<LlmRuntimeModel>> open(QString fileName, int maxTokens,
                                                       LlmBackend backend) override;
    QCoro::Task<bool> isInstalled(QString fileName) override;
    QCoro::Task<> uninstall(QString fileName) override;

private:
    std::shared_ptr<ScriptedLlmModel> _model;
    std::vector<OpenCall> _openCalls;
    std::set<QString> _installed;
};

}  // namespace vellis::testing
