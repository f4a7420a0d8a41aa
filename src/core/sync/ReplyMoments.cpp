#include "core/sync/ReplyMoments.h"

#include "base/framework/StateNotifier.h"

#include <QNetworkReply>
#include <QNetworkRequest>

#include <QCoro/QCoroSignal>

namespace vellis {

bool replyReached(const QNetworkReply& reply, ReplyMoment moment) {
    if (reply.isFinished()) return true;
    switch (moment) {
        case ReplyMoment::Headers:
            return reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
        case ReplyMoment::DataOrFinished:
            return reply.bytesAvailable() > 0;
        case ReplyMoment::Finished:
            break;
    }
    return false;
}

QCoro::Task<> waitForReply(QNetworkReply* reply, ReplyMoment moment) {
    while (!replyReached(*reply, moment)) {
        // A fresh notifier per wait, woken once: QCoro resumes through a queued connection, so
        // the reply's signal has returned by then, and a second queued wake-up dies with it.
        StateNotifier wake;
        bool woken = false;
        const auto fire = [&wake, &woken] {
            if (woken) return;
            woken = true;
            Q_EMIT wake.changed();
        };
        QObject::connect(reply, &QNetworkReply::finished, &wake, fire);
        if (moment == ReplyMoment::Headers)
            QObject::connect(reply, &QNetworkReply::metaDataChanged, &wake, fire);
        if (moment == ReplyMoment::DataOrFinished)
            QObject::connect(reply, &QIODevice::readyRead, &wake, fire);
        co_await qCoro(&wake, &StateNotifier::changed);
    }
}

}  // namespace vellis
