#pragma once

#include "base/framework/EventLog.h"
#include "base/framework/TimerFactory.h"
#include "base/framework/VellisError.h"
#include "features/shell/update/UpdateResult.h"

#include <QJsonObject>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <memory>

namespace vellis {

// The release feed is not the JSON object it should be, or a field has the wrong type.
VELLIS_DECLARE_ERROR(UpdateFeedFormatException, VellisError);
// The feed answered with another status than 200.
VELLIS_DECLARE_ERROR(UpdateFeedStatusException, VellisError);
// The request failed or took longer than its limit.
VELLIS_DECLARE_ERROR(UpdateFeedRequestException, VellisError);

// Available when the feed's build is above the local one, with the feed's fields; otherwise up to
// date with its version. "build": a number cut toward zero, 0 when missing or null. Throws
// UpdateFeedFormatException for a field of the wrong type, a build that is not a finite number
// in the 64-bit integer range included.
UpdateResult updateResultFromManifest(const QJsonObject& feed, qint64 localBuild);

// The feed of this platform's releases on the release host: "/releases/<platform>/latest.json".
QUrl releaseFeedUrl(const QUrl& hostBase);

// Asks the release feed whether a newer build exists. Owned by a shared pointer: a running check
// keeps its service alive.
class UpdateService : public std::enable_shared_from_this<UpdateService> {
public:
    static constexpr int requestLimitMs = 10'000;

    UpdateService(QUrl feedUrl, qint64 localBuild, TimerFactory& timers = QtTimerFactory::instance(),
                  EventLog& log = EventLog::shared());

    // Never fails: any failure is logged as "update.check-failed" and gives the failed result.
    QCoro::Task<UpdateResult> check();

private:
    QCoro::Task<QJsonObject> fetchFeed();

    QUrl _feedUrl;
    qint64 _localBuild;
    TimerFactory& _timers;
    EventLog& _log;
};

}  // namespace vellis
