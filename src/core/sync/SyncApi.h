#pragma once

#include "core/sync/ResponseBodyStream.h"
#include "core/sync/SyncApiException.h"
#include "core/sync/SyncApiOptions.h"
#include "core/sync/SyncApiRecords.h"
#include "core/sync/cloud/CloudProcessing.h"

#include <QString>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

namespace vellis {

class SyncApiClient;

// The one HTTP client of the account service. Authorised calls take the access token as an
// argument; the calls that sign in, register, reset, refresh, sign out or recover never send one.
// Every call fails with SyncApiException for a failed request (status 0 when no answer arrived),
// and with SyncApiFormatError or SyncApiTypeError for a 2xx answer it cannot read. Nothing here
// retries, logs or waits on a clock.
//
// An operation reads the instance only before its first wait, so an instance may be destroyed
// while its calls run; destroying it closes it.
class SyncApi {
public:
    // baseAddress is the service's origin followed by "/vellis".
    explicit SyncApi(QUrl baseAddress, SyncApiOptions options = {});
    ~SyncApi();
    SyncApi(const SyncApi&) = delete;
    SyncApi& operator=(const SyncApi&) = delete;

    // The base address this program was built for.
    static QUrl builtInBaseAddress();

    // The client build number every request carries in "X-Vellis-Client"; 0 until loaded.
    static int clientBuild();
    // Reads the bundle's build number once at start-up and keeps it normalised. Never fails: when
    // the bundle cannot be read, the number stays as it was.
    static QCoro::Task<> loadClientBuild(std::function<QString()> readBundleBuildNumber);

    const QUrl& baseAddress() const { return _baseAddress; }

    // Ends the running calls and makes every later one fail with status 0.
    void close();

    QCoro::Task<> startEmailVerification(QString email);
    // "register" is a C++ keyword.
    QCoro::Task<SessionTokens> registerAccount(AccountRegistration registration);
    QCoro::Task<SessionTokens> resetAccount(AccountRegistration registration);
    QCoro::Task<LoginResult> login(QString authHash, QString email);
    QCoro::Task<SessionTokens> refresh(QString refreshToken);
    QCoro::Task<> signOut(QString refreshToken);
    QCoro::Task<SessionTokens> changePassword(QString newAuthHash, QString newProtectedDek, QString token);
    QCoro::Task<RecoverResult> recover(QString email, QString recoveryAuthHash);
    QCoro::Task<> updateRecoveryKey(QString protectedDekRecovery, QString recoveryAuthHash, QString token);
    QCoro::Task<AccountSummary> getAccount(QString token);
    QCoro::Task<> deleteAccount(QString authHash, QString token);

    // The sealed settings blob, or nothing when the account has none.
    QCoro::Task<std::optional<QString>> getSettings(QString token);
    QCoro::Task<> putSettings(QString settings, QString token);

    // The cursor the service gave the pushed changeset.
    QCoro::Task<qint64> push(QString ciphertext, QString deviceId, std::optional<QString> deviceName,
                             QString token);
    QCoro::Task<SyncPullPage> pull(qint64 after, std::optional<QString> excludeDevice, QString token);
    // The snapshot to start from, or nothing when the service has none.
    QCoro::Task<std::optional<SyncLogItem>> getBootstrap(std::optional<qint64> before, QString device,
                                                         QString token);
    // Whether the service took the snapshot.
    QCoro::Task<bool> pushSnapshot(QString ciphertext, qint64 coveringCursor, QString deviceId,
                                   QString token);

    QCoro::Task<QList<AudioBackupItem>> listAudioBackups(QString token);
    QCoro::Task<AudioBackupUpload> uploadAudioBackup(QString path, QString noteId, QString token);
    QCoro::Task<std::unique_ptr<ResponseBodyStream>> downloadAudioBackup(QString id, QString token);
    QCoro::Task<> deleteAudioBackup(QString id, QString token);

    QCoro::Task<> submitFeedback(FeedbackSubmission feedback, QString token);

    // Cloud processing (cloud/SyncApiCloud.cpp). Each run streams on a client of its own, bound
    // to the run's cancel token, and completes when the event stream ends.
    QCoro::Task<> processZovTranscribe(CloudTranscribeArgs args, QString token);
    QCoro::Task<> processZovStructure(CloudStructureArgs args, QString token);
    QCoro::Task<ZovEstimate> getZovEstimate(QString token);

private:
    QUrl _baseAddress;
    std::shared_ptr<SyncApiClient> _client;
};

}  // namespace vellis
