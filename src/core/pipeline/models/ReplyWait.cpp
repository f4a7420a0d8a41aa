#include "core/pipeline/models/ReplyWait.h"

#include "base/framework/TimerFactory.h"
#include "core/pipeline/models/ModelDownloadErrors.h"

#include <QCoreApplication>

#include <vector>

namespace vellis {

struct ReplyWait::Wake {
    bool fired = false;
    bool timedOut = false;
    std::vector<QMetaObject::Connection> connections;
    std::unique_ptr<Timer> stallTimer;
};

bool ReplyWait::await_ready() const {
    if (_reply->isFinished()) return true;
    return _until == Until::DataOrFinished && _reply->bytesAvailable() > 0;
}

void ReplyWait::await_suspend(std::coroutine_handle<> handle) {
    _wake = std::make_shared<Wake>();
    std::weak_ptr<Wake> weakWake = _wake;
    auto resume = [handle, weakWake](bool timedOut) {
        const std::shared_ptr<Wake> wake = weakWake.lock();
        if (!wake || wake->fired) return;
        wake->fired = true;
        wake->timedOut = timedOut;
        for (const auto& connection : wake->connections) QObject::disconnect(connection);
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [handle] { handle.resume(); }, Qt::QueuedConnection);
    };
    _wake->connections.push_back(
        QObject::connect(_reply, &QNetworkReply::finished, [resume] { resume(false); }));
    if (_until == Until::DataOrFinished) {
        _wake->connections.push_back(
            QObject::connect(_reply, &QIODevice::readyRead, [resume] { resume(false); }));
    }
    if (_stall.ms > 0) {
        TimerFactory& timers = _stall.timers ? *_stall.timers : QtTimerFactory::instance();
        _wake->stallTimer = timers.singleShot(_stall.ms, [resume] { resume(true); });
    }
}

bool ReplyWait::await_resume() {
    if (!_wake) return true;
    const bool timedOut = _wake->timedOut;
    _wake.reset();
    return !timedOut;
}

void failStalled(QNetworkReply* reply, const QUrl& url, int stallMs) {
    reply->abort();
    throw ModelDownloadException(
        QStringLiteral("Download stalled: no data for %1 s from %2").arg(stallMs / 1000).arg(url.toString()),
        ModelDownloadException::Reason::stalled);
}

int replyStatus(QNetworkReply* reply) {
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid()) {
        throw ModelDownloadException(
            QStringLiteral("The model host could not be reached: ") + reply->errorString(),
            ModelDownloadException::Reason::hostUnreachable);
    }
    return status.toInt();
}

}  // namespace vellis
