#include "core/pipeline/models/ReplyWait.h"

#include <QCoreApplication>

#include <vector>

namespace vellis {

bool ReplyWait::await_ready() const {
    if (_reply->isFinished()) return true;
    return _until == Until::DataOrFinished && _reply->bytesAvailable() > 0;
}

void ReplyWait::await_suspend(std::coroutine_handle<> handle) {
    struct Wake {
        bool fired = false;
        std::vector<QMetaObject::Connection> connections;
    };
    auto wake = std::make_shared<Wake>();
    auto resume = [handle, wake] {
        if (wake->fired) return;
        wake->fired = true;
        for (const auto& connection : wake->connections) QObject::disconnect(connection);
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [handle] { handle.resume(); }, Qt::QueuedConnection);
    };
    wake->connections.push_back(QObject::connect(_reply, &QNetworkReply::finished, resume));
    if (_until == Until::DataOrFinished) {
        wake->connections.push_back(QObject::connect(_reply, &QIODevice::readyRead, resume));
    }
}

}  // namespace vellis
