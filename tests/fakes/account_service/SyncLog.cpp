#include "fakes/account_service/SyncLog.h"

#include <QUrlQuery>

namespace vellis::testing {
namespace {

using Json = nlohmann::ordered_json;

SyncLog::Answer error(int status, const char* text) {
    return {status, Json{{"error", text}}};
}

std::optional<qint64> integerOf(const QUrlQuery& query, const QString& name) {
    if (!query.hasQueryItem(name)) return std::nullopt;
    bool ok = false;
    const qint64 value = query.queryItemValue(name).toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

QString textOf(const Json& body, const char* name) {
    const auto found = body.find(name);
    return found != body.end() && found->is_string() ? QString::fromStdString(found->get<std::string>())
                                                     : QString();
}

}  // namespace

bool SyncLog::serves(const QByteArray& method, const QByteArray& endpoint) {
    const QByteArray route = method + ' ' + endpoint;
    return route == "POST /sync/push" || route == "GET /sync/pull" || route == "GET /sync/bootstrap" ||
           route == "POST /sync/snapshot";
}

void SyncLog::reset() {
    _logs.clear();
}

qint64 SyncLog::append(const QString& email, const QString& deviceId, const QString& ciphertext) {
    AccountLog& log = _logs[email];
    const qint64 cursor = log.nextCursor++;
    log.items.append({cursor, deviceId, ciphertext});
    return cursor;
}

void SyncLog::addSnapshot(const QString& email, qint64 cursor, const QString& deviceId,
                          const QString& ciphertext) {
    _logs[email].snapshots.append({cursor, deviceId, ciphertext});
}

SyncLog::Answer SyncLog::answer(const QString& email, const QByteArray& method, const QByteArray& endpoint,
                                const QByteArray& query, const QByteArray& body) {
    AccountLog& log = _logs[email];
    if (method == "GET" && endpoint == "/sync/pull") return pull(log, query);
    if (method == "GET" && endpoint == "/sync/bootstrap") return bootstrap(log, query);
    const Json fields = Json::parse(body.constBegin(), body.constEnd(), nullptr, false);
    if (!fields.is_object()) return error(400, "bad_request");
    if (endpoint == "/sync/push") {
        const QString ciphertext = textOf(fields, "ciphertext");
        if (ciphertext.isEmpty()) return error(400, "bad_request");
        return {200, Json{{"cursor", append(email, textOf(fields, "deviceId"), ciphertext)}}};
    }
    const auto covering = fields.find("coveringCursor");
    if (covering == fields.end() || !covering->is_number_integer()) return error(400, "bad_request");
    addSnapshot(email, covering->get<qint64>(), textOf(fields, "deviceId"), textOf(fields, "ciphertext"));
    return {200, Json{{"accepted", true}}};
}

SyncLog::Answer SyncLog::pull(AccountLog& log, const QByteArray& query) const {
    const QUrlQuery parameters(QString::fromUtf8(query));
    const qint64 after = integerOf(parameters, QStringLiteral("after")).value_or(0);
    const QString exclude = parameters.queryItemValue(QStringLiteral("excludeDevice"), QUrl::FullyDecoded);
    if (after < _floor) return {200, Json{{"items", Json::array()}, {"bootstrapRequired", true}}};

    Json items = Json::array();
    bool hasMore = false;
    for (const Entry& entry : log.items) {
        if (entry.cursor <= after || (!exclude.isEmpty() && entry.deviceId == exclude)) continue;
        if (int(items.size()) == _pageSize) {
            hasMore = true;
            break;
        }
        items.push_back(Json{{"cursor", entry.cursor}, {"ciphertext", entry.ciphertext.toStdString()}});
    }
    qint64 newestSnapshot = 0;
    for (const Entry& snapshot : log.snapshots) newestSnapshot = std::max(newestSnapshot, snapshot.cursor);
    const qint64 unsnapshotted = (log.nextCursor - 1) - newestSnapshot;
    const bool snapshotDue = _snapshotDueAfter > 0 && unsnapshotted >= _snapshotDueAfter;
    return {200, Json{{"items", items}, {"hasMore", hasMore}, {"snapshotDue", snapshotDue}}};
}

SyncLog::Answer SyncLog::bootstrap(const AccountLog& log, const QByteArray& query) const {
    const QUrlQuery parameters(QString::fromUtf8(query));
    const std::optional<qint64> before =
        _ignoreBefore ? std::nullopt : integerOf(parameters, QStringLiteral("before"));
    const Entry* newest = nullptr;
    for (const Entry& snapshot : log.snapshots) {
        if (before && snapshot.cursor >= *before) continue;
        if (!newest || snapshot.cursor >= newest->cursor) newest = &snapshot;
    }
    if (!newest) return {200, Json{{"cursor", nullptr}}};
    return {200, Json{{"cursor", newest->cursor}, {"ciphertext", newest->ciphertext.toStdString()}}};
}

}  // namespace vellis::testing
