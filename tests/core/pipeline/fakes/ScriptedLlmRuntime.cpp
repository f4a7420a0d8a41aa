#include "ScriptedLlmRuntime.h"

#include "TestSupport.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace vellis::testing {

class ScriptedLlmSession final : public LlmSession {
public:
    ScriptedLlmSession(std::shared_ptr<ScriptedLlmModel> model, std::shared_ptr<ScriptedSessionRecord> record,
                       int index)
        : _model(std::move(model)), _record(std::move(record)), _index(index) {}

    QCoro::Task<QString> sendMessage(QString text) override {
        QString answer;
        co_await answerWith(text, false, [&answer](const QString& piece) { answer += piece; });
        co_return answer;
    }

    QCoro::Task<> streamMessage(QString text, PieceCallback onPiece) override {
        co_await answerWith(text, true, onPiece);
    }

    void stopGeneration() override {
        ++_model->_stopRequests;
        if (_model->refuseStop) throw LlmRuntimeError("stop refused");
        release();
    }

    void release() {
        _stopped = true;
        if (const auto waiter = std::exchange(_waiter, {})) {
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [waiter] { waiter.resume(); }, Qt::QueuedConnection);
        }
    }

    QCoro::Task<> close() override {
        _record->closed = true;
        co_return;
    }

private:
    struct StopAwaiter {
        ScriptedLlmSession& session;
        bool await_ready() const noexcept { return session._stopped; }
        void await_suspend(std::coroutine_handle<> handle) { session._waiter = handle; }
        void await_resume() const noexcept {}
    };

    QCoro::Task<> answerWith(QString text, bool streamed, PieceCallback onPiece) {
        _record->message = text;
        _record->streamed = streamed;
        if (_model->onMessage) _model->onMessage(_index);
        if (_model->answerDelayMs > 0) co_await suspendFor(_model->answerDelayMs);
        const ScriptedReply reply = _model->nextReply();
        for (const QString& piece : reply.pieces) {
            if (reply.realMsBeforePiece > 0) co_await suspendFor(reply.realMsBeforePiece);
            if (_model->_clock && reply.msPerPiece > 0) _model->_clock->advance(reply.msPerPiece);
            onPiece(piece);
        }
        if (reply.holdUntilStopped) co_await StopAwaiter{*this};
        if (reply.failure) throw LlmRuntimeError(*reply.failure);
    }

    std::shared_ptr<ScriptedLlmModel> _model;
    std::shared_ptr<ScriptedSessionRecord> _record;
    int _index;
    bool _stopped = false;
    std::coroutine_handle<> _waiter;
};

QStringList ScriptedLlmModel::messages() const {
    QStringList result;
    for (const auto& session : _sessions) result.append(session->message);
    return result;
}

void ScriptedLlmModel::releaseHeld() {
    for (const auto& weak : _liveSessions) {
        if (const auto session = weak.lock()) session->release();
    }
}

ScriptedReply ScriptedLlmModel::nextReply() {
    if (_script.empty()) return ScriptedReply{};
    ScriptedReply reply = std::move(_script.front());
    _script.pop_front();
    return reply;
}

QCoro::Task<std::shared_ptr<LlmSession>> ScriptedLlmModel::createSession(LlmSamplerConfig sampler) {
    auto record = std::make_shared<ScriptedSessionRecord>();
    record->sampler = sampler;
    _sessions.push_back(record);
    auto session = std::make_shared<ScriptedLlmSession>(shared_from_this(), record,
                                                        static_cast<int>(_sessions.size()) - 1);
    _liveSessions.push_back(session);
    co_return session;
}

QCoro::Task<> ScriptedLlmModel::close() {
    _closed = true;
    co_return;
}

QCoro::Task<> ScriptedLlmRuntime::installFromFile(QString path, LlmModelFamily) {
    if (answerDelayMs > 0) co_await suspendFor(answerDelayMs);
    if (installFailure) throw LlmRuntimeError(*installFailure);
    _installed.insert(QFileInfo(path).fileName());
    co_return;
}

QCoro::Task<std::shared_ptr<LlmRuntimeModel>> ScriptedLlmRuntime::open(QString fileName, int maxTokens,
                                                                       LlmBackend backend) {
    if (answerDelayMs > 0) co_await suspendFor(answerDelayMs);
    if (!_installed.contains(fileName)) throw LlmRuntimeError(QStringLiteral("Not installed: ") + fileName);
    _openCalls.push_back({fileName, maxTokens, backend});
    _model->openedOn = backend;
    co_return std::static_pointer_cast<LlmRuntimeModel>(_model);
}

QCoro::Task<bool> ScriptedLlmRuntime::isInstalled(QString fileName) {
    if (answerDelayMs > 0) co_await suspendFor(answerDelayMs);
    co_return _installed.contains(fileName);
}

QCoro::Task<> ScriptedLlmRuntime::uninstall(QString fileName) {
    if (answerDelayMs > 0) co_await suspendFor(answerDelayMs);
    if (uninstallFailure) throw LlmRuntimeError(*uninstallFailure);
    _installed.erase(fileName);
    co_return;
}

}  // namespace vellis::testing
