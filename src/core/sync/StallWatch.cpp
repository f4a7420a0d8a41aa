#include "core/sync/StallWatch.h"

#include <QNetworkReply>
#include <QPointer>

#include <memory>

namespace vellis {

void watchForStall(QNetworkReply* reply, TimerFactory& timers, std::chrono::milliseconds limit) {
    // The running timer, owned by the connections below, so it goes when the reply goes.
    auto running = std::make_shared<std::unique_ptr<Timer>>();
    const QPointer<QNetworkReply> watched(reply);
    auto restart = [running, &timers, watched, ms = int(limit.count())] {
        *running = timers.singleShot(ms, [watched] {
            if (watched && watched->isRunning()) watched->abort();
        });
    };
    restart();
    QObject::connect(reply, &QNetworkReply::uploadProgress, reply, restart);
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply, restart);
    QObject::connect(reply, &QNetworkReply::finished, reply, [running] { running->reset(); });
}

}  // namespace vellis
