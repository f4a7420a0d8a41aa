#include "core/sync/SyncApi.h"

#include "core/sync/AnswerFields.h"
#include "core/sync/InstallInfo.h"
#include "core/sync/PathSegment.h"
#include "core/sync/SyncApiCalls.h"
#include "core/sync/SyncApiClient.h"

#include <utility>

namespace vellis {
namespace {

using Json = nlohmann::ordered_json;

int processClientBuild = 0;

std::string text(const QString& value) {
    return value.toStdString();
}

SessionTokens sessionTokensOf(const Json& answer) {
    const AnswerFields fields(answer);
    return {fields.requiredText("token"), fields.optionalText("refreshToken"),
            fields.optionalText("syncEpoch")};
}

Json registrationBody(const AccountRegistration& r) {
    return Json{{"email", text(r.email)},
                {"authHash", text(r.authHash)},
                {"kdfParamsJson", text(r.kdfParamsJson)},
                {"protectedDek", text(r.protectedDek)},
                {"protectedDekRecovery", text(r.protectedDekRecovery)},
                {"recoveryAuthHash", text(r.recoveryAuthHash)},
                {"code", text(r.code)}};
}

QString backupPath(const QString& id) {
    return QStringLiteral("/audio/backup/") + QString::fromLatin1(encodedPathSegment(id));
}

}  // namespace

SyncApi::SyncApi(QUrl baseAddress, SyncApiOptions options)
    : _baseAddress(std::move(baseAddress)), _client(std::make_shared<SyncApiClient>(_baseAddress, options)) {}

SyncApi::~SyncApi() {
    close();
}

QUrl SyncApi::builtInBaseAddress() {
    return QUrl(QStringLiteral(VELLIS_ACCOUNT_BASE_URL "/vellis"));
}

int SyncApi::clientBuild() {
    return processClientBuild;
}

QCoro::Task<> SyncApi::loadClientBuild(std::function<QString()> readBundleBuildNumber) {
    try {
        processClientBuild = normalizedBuildOf(readBundleBuildNumber());
    } catch (const std::exception&) {
        // Ignored by design: an unreadable bundle leaves the number as it was; start-up goes on.
    }
    co_return;
}

void SyncApi::close() {
    _client->close();
}

QCoro::Task<> SyncApi::startEmailVerification(QString email) {
    co_await sendJson(_client, {"POST", "/auth/verify/start", std::nullopt, Json{{"email", text(email)}}});
}

QCoro::Task<SessionTokens> SyncApi::registerAccount(AccountRegistration registration) {
    co_return sessionTokensOf(
        co_await sendJson(_client, {"POST", "/auth/register", std::nullopt, registrationBody(registration)}));
}

QCoro::Task<SessionTokens> SyncApi::resetAccount(AccountRegistration registration) {
    co_return sessionTokensOf(
        co_await sendJson(_client, {"POST", "/auth/reset", std::nullopt, registrationBody(registration)}));
}

QCoro::Task<LoginResult> SyncApi::login(QString authHash, QString email) {
    const Json answer = co_await sendJson(
        _client,
        {"POST", "/auth/login", std::nullopt, Json{{"email", text(email)}, {"authHash", text(authHash)}}});
    const AnswerFields fields(answer);
    co_return LoginResult{fields.requiredText("token"),        fields.optionalText("refreshToken"),
                          fields.optionalText("syncEpoch"),    fields.requiredText("kdfParamsJson"),
                          fields.requiredText("protectedDek"), fields.requiredText("protectedDekRecovery")};
}

QCoro::Task<SessionTokens> SyncApi::refresh(QString refreshToken) {
    co_return sessionTokensOf(co_await sendJson(
        _client, {"POST", "/auth/refresh", std::nullopt, Json{{"refreshToken", text(refreshToken)}}}));
}

QCoro::Task<> SyncApi::signOut(QString refreshToken) {
    co_await sendJson(_client,
                      {"POST", "/auth/signout", std::nullopt, Json{{"refreshToken", text(refreshToken)}}});
}

QCoro::Task<SessionTokens> SyncApi::changePassword(QString newAuthHash, QString newProtectedDek,
                                                   QString token) {
    co_return sessionTokensOf(co_await sendJson(
        _client, {"POST", "/auth/password", token,
                  Json{{"newAuthHash", text(newAuthHash)}, {"newProtectedDek", text(newProtectedDek)}}}));
}

QCoro::Task<RecoverResult> SyncApi::recover(QString email, QString recoveryAuthHash) {
    const Json answer = co_await sendJson(
        _client, {"POST", "/auth/recover", std::nullopt,
                  Json{{"email", text(email)}, {"recoveryAuthHash", text(recoveryAuthHash)}}});
    const AnswerFields fields(answer);
    co_return RecoverResult{fields.requiredText("token"), fields.optionalText("refreshToken"),
                            fields.optionalText("syncEpoch"), fields.requiredText("kdfParamsJson"),
                            fields.requiredText("protectedDekRecovery")};
}

QCoro::Task<> SyncApi::updateRecoveryKey(QString protectedDekRecovery, QString recoveryAuthHash,
                                         QString token) {
    co_await sendJson(_client, {"POST", "/auth/recovery-key", token,
                                Json{{"recoveryAuthHash", text(recoveryAuthHash)},
                                     {"protectedDekRecovery", text(protectedDekRecovery)}}});
}

QCoro::Task<AccountSummary> SyncApi::getAccount(QString token) {
    const Json answer = co_await sendJson(_client, {"GET", "/account", token});
    const AnswerFields fields(answer);
    co_return AccountSummary{fields.requiredText("email"), fields.optionalText("syncEpoch")};
}

QCoro::Task<> SyncApi::deleteAccount(QString authHash, QString token) {
    co_await sendJson(_client, {"DELETE", "/account", token, Json{{"authHash", text(authHash)}}});
}

QCoro::Task<std::optional<QString>> SyncApi::getSettings(QString token) {
    const Json answer = co_await sendJson(_client, {"GET", "/account/settings", token});
    co_return AnswerFields(answer).textOrNothing("settings");
}

QCoro::Task<> SyncApi::putSettings(QString settings, QString token) {
    co_await sendJson(_client, {"PUT", "/account/settings", token, Json{{"settings", text(settings)}}});
}

QCoro::Task<qint64> SyncApi::push(QString ciphertext, QString deviceId, std::optional<QString> deviceName,
                                  QString token) {
    Json body{{"deviceId", text(deviceId)}, {"ciphertext", text(ciphertext)}};
    if (deviceName) body["deviceName"] = text(*deviceName);
    const Json answer = co_await sendJson(_client, {"POST", "/sync/push", token, std::move(body)});
    co_return AnswerFields(answer).requiredInt("cursor");
}

QCoro::Task<SyncPullPage> SyncApi::pull(qint64 after, std::optional<QString> excludeDevice, QString token) {
    QueryItems query{{QStringLiteral("after"), QString::number(after)}};
    if (excludeDevice) query.append({QStringLiteral("excludeDevice"), *excludeDevice});
    const Json answer =
        co_await sendJson(_client, {"GET", "/sync/pull", token, std::nullopt, std::move(query)});
    const AnswerFields fields(answer);
    SyncPullPage page;
    for (const Json& element : fields.array("items", true)) {
        const AnswerFields item = AnswerFields::element(element, "items");
        page.items.append({item.requiredInt("cursor"), item.requiredText("ciphertext")});
    }
    page.hasMore = fields.optionalBool("hasMore");
    page.snapshotDue = fields.optionalBool("snapshotDue");
    page.bootstrapRequired = fields.optionalBool("bootstrapRequired");
    co_return page;
}

QCoro::Task<std::optional<SyncLogItem>> SyncApi::getBootstrap(std::optional<qint64> before, QString device,
                                                              QString token) {
    QueryItems query{{QStringLiteral("device"), device}};
    if (before) query.append({QStringLiteral("before"), QString::number(*before)});
    const Json answer =
        co_await sendJson(_client, {"GET", "/sync/bootstrap", token, std::nullopt, std::move(query)});
    const AnswerFields fields(answer);
    if (fields.isAbsentOrNull("cursor")) co_return std::nullopt;
    co_return SyncLogItem{fields.requiredInt("cursor"), fields.requiredText("ciphertext")};
}

QCoro::Task<bool> SyncApi::pushSnapshot(QString ciphertext, qint64 coveringCursor, QString deviceId,
                                        QString token) {
    const Json answer = co_await sendJson(_client, {"POST", "/sync/snapshot", token,
                                                    Json{{"deviceId", text(deviceId)},
                                                         {"coveringCursor", coveringCursor},
                                                         {"ciphertext", text(ciphertext)}}});
    co_return AnswerFields(answer).optionalBool("accepted");
}

QCoro::Task<QList<AudioBackupItem>> SyncApi::listAudioBackups(QString token) {
    const Json answer = co_await sendJson(_client, {"GET", "/audio/backup", token});
    QList<AudioBackupItem> items;
    for (const Json& element : AnswerFields(answer).array("items", false)) {
        const AnswerFields item = AnswerFields::element(element, "items");
        items.append({item.requiredText("id"), item.requiredText("noteId"), item.optionalInt("size")});
    }
    co_return items;
}

QCoro::Task<AudioBackupUpload> SyncApi::uploadAudioBackup(QString path, QString noteId, QString token) {
    const Json answer = co_await sendMultipart(_client, QStringLiteral("/audio/backup"), token, "noteId",
                                               noteId, "audio", path);
    const AnswerFields fields(answer);
    co_return AudioBackupUpload{fields.requiredText("id"), fields.optionalInt("size")};
}

QCoro::Task<std::unique_ptr<ResponseBodyStream>> SyncApi::downloadAudioBackup(QString id, QString token) {
    co_return co_await openStream(_client, backupPath(id), token);
}

QCoro::Task<> SyncApi::deleteAudioBackup(QString id, QString token) {
    co_await sendJson(_client, {"DELETE", backupPath(id), token});
}

QCoro::Task<> SyncApi::submitFeedback(FeedbackSubmission feedback, QString token) {
    Json body{{"category", text(feedback.category)}, {"message", text(feedback.message)}};
    if (feedback.appVersion) body["appVersion"] = text(*feedback.appVersion);
    if (feedback.platform) body["platform"] = text(*feedback.platform);
    if (feedback.diagnosticLog) body["diagnosticLog"] = text(*feedback.diagnosticLog);
    co_await sendJson(_client, {"POST", "/feedback", token, std::move(body)});
}

}  // namespace vellis
