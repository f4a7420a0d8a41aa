#include "features/shell/update/UpdateService.h"

#include "core/pipeline/models/ReplyWait.h"

#include <QJsonDocument>
#include <QJsonParseError>
#include <QJsonValue>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>

#include <cmath>
#include <limits>

namespace vellis {
namespace {

std::optional<QString> textField(const QJsonObject& feed, const QString& key) {
    const QJsonValue value = feed.value(key);
    if (value.isUndefined() || value.isNull()) return std::nullopt;
    if (!value.isString()) throw UpdateFeedFormatException(QStringLiteral("\"%1\" is not text").arg(key));
    return value.toString();
}

qint64 buildField(const QJsonObject& feed) {
    const QJsonValue value = feed.value(QStringLiteral("build"));
    if (value.isUndefined() || value.isNull()) return 0;
    if (!value.isDouble()) throw UpdateFeedFormatException(QStringLiteral("\"build\" is not a number"));
    const double number = std::trunc(value.toDouble());
    // 2^63 is exactly representable; anything at or beyond it has no integer value here.
    constexpr double limit = 9223372036854775808.0;
    if (!std::isfinite(number) || number >= limit || number < -limit)
        throw UpdateFeedFormatException(QStringLiteral("\"build\" is out of range"));
    return static_cast<qint64>(number);
}

QString platformWord() {
#if defined(Q_OS_MACOS)
    return QStringLiteral("macos");
#elif defined(Q_OS_LINUX)
    return QStringLiteral("linux");
#else
    return QSysInfo::kernelType();
#endif
}

}  // namespace

UpdateResult updateResultFromManifest(const QJsonObject& feed, qint64 localBuild) {
    const qint64 build = buildField(feed);
    UpdateResult result;
    result.version = textField(feed, QStringLiteral("version"));
    const std::optional<QString> url = textField(feed, QStringLiteral("url"));
    const std::optional<QString> msixUrl = textField(feed, QStringLiteral("msixUrl"));
    if (build > localBuild) {
        result.state = UpdateState::available;
        result.url = url;
        result.msixUrl = msixUrl;
        result.build = build;
    } else {
        result.state = UpdateState::upToDate;
    }
    return result;
}

QUrl releaseFeedUrl(const QUrl& hostBase) {
    QUrl url = hostBase;
    QString path = url.path();
    if (path.endsWith(u'/')) path.chop(1);
    url.setPath(path + QStringLiteral("/releases/%1/latest.json").arg(platformWord()));
    return url;
}

UpdateService::UpdateService(QUrl feedUrl, qint64 localBuild, TimerFactory& timers, EventLog& log)
    : _feedUrl(std::move(feedUrl)), _localBuild(localBuild), _timers(timers), _log(log) {}

QCoro::Task<UpdateResult> UpdateService::check() {
    const auto self = shared_from_this();
    std::optional<QString> failure;
    try {
        const QJsonObject feed = co_await fetchFeed();
        co_return updateResultFromManifest(feed, _localBuild);
    } catch (const std::exception& error) {
        failure = errorTypeName(error);
    }
    _log.log(QStringLiteral("update.check-failed"), *failure);
    co_return UpdateResult::failed();
}

QCoro::Task<QJsonObject> UpdateService::fetchFeed() {
    QNetworkAccessManager network;
    QNetworkRequest request(_feedUrl);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    LaterPtr<QNetworkReply> reply(network.get(request));
    // The limit covers the whole request, a server that trickles its answer included.
    bool timedOut = false;
    QPointer<QNetworkReply> watched(reply.get());
    const auto limit = _timers.singleShot(requestLimitMs, [watched, &timedOut] {
        timedOut = true;
        if (watched) watched->abort();
    });
    co_await ReplyWait(reply.get(), ReplyWait::Until::Finished);
    if (timedOut) throw UpdateFeedRequestException(QStringLiteral("no answer within 10 s"));
    if (reply->error() != QNetworkReply::NoError &&
        reply->error() < QNetworkReply::ContentAccessDenied)  // below the HTTP errors: no answer at all
        throw UpdateFeedRequestException(reply->errorString());
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status != 200) throw UpdateFeedStatusException(QStringLiteral("status %1").arg(status));
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(reply->readAll(), &parseError);
    if (parseError.error != QJsonParseError::NoError)
        throw UpdateFeedFormatException(QStringLiteral("not JSON: ") + parseError.errorString());
    if (!document.isObject()) throw UpdateFeedFormatException(QStringLiteral("not a JSON object"));
    co_return document.object();
}

}  // namespace vellis
