#pragma once

#include "base/framework/Clock.h"
#include "base/framework/EventLog.h"
#include "base/framework/PreferencesStore.h"
#include "base/framework/StateHolder.h"
#include "base/framework/VellisError.h"
#include "core/sync/AccountState.h"
#include "core/sync/SyncApi.h"
#include "core/sync/cloud/CloudProcessing.h"
#include "core/sync/crypto/SecretBytes.h"
#include "platform/secrets/SecretStore.h"

#include <QString>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <functional>
#include <map>
#include <memory>
#include <optional>

template <class T>
class QPromise;

namespace vellis {

class SyncHousekeeping;

// "not signed in" or "session expired".
VELLIS_DECLARE_ERROR(AccountStateError, VellisError);
// The keychain refused to store or delete a session item.
VELLIS_DECLARE_ERROR(AccountKeychainError, VellisError);

// Owns the session with the account service and the account's data key: restores them from the
// keychain at start, keeps the access token fresh, and carries out every account flow. Nothing is
// stored before the service accepted a flow; tokens, keys and passwords never reach the log.
class AccountController : public StateHolder<AccountState>, public CloudProcessing {
public:
    static constexpr const char* sessionItem = "vellis_sync_session";
    static constexpr const char* dataKeyItem = "vellis_sync_dek";
    // A token expiring sooner than this is refreshed before use.
    static constexpr qint64 refreshMarginMs = 120'000;

    struct Services {
        std::shared_ptr<SecretStore> secrets;
        std::shared_ptr<PreferencesStore> preferences;
        // The note store's housekeeping once the note store has started.
        std::function<QCoro::Task<std::shared_ptr<SyncHousekeeping>>()> housekeeping;
        QUrl baseAddress;
        const Clock* clock = &SystemClock::instance();
        EventLog* log = &EventLog::shared();
        // Every account call that moves no bytes this long fails as a network error; measured
        // with these timers (the event loop's when none).
        std::chrono::milliseconds stallLimit = kServiceStallLimit;
        TimerFactory* timers = nullptr;
    };
    // Waits until a part that runs on the session (sync, audio backup) has stopped.
    using SessionEndingHook = std::function<QCoro::Task<>()>;

    explicit AccountController(Services services);
    ~AccountController() override;

    // Reads the keychain in the background, from the next turn of the event loop; the state stays
    // unknown until it has published.
    void start();
    // Closes the service client: running calls end, later ones fail.
    void close();

    const std::optional<QString>& token() const { return _token; }
    const std::optional<SecretBytes>& dek() const { return _dek; }

    // The access token, refreshed first when it expires within two minutes or has no readable
    // expiry. All callers that need a refresh at once share one request.
    QCoro::Task<QString> freshToken();

    QCoro::Task<> startEmailVerification(QString email);
    // Both answer the new recovery key's text form, shown once and never kept.
    QCoro::Task<QString> signUp(QString email, QString password, QString code);
    QCoro::Task<QString> resetAccount(QString email, QString newPassword, QString code);
    QCoro::Task<> signIn(QString email, QString password);
    QCoro::Task<> recover(QString email, QString recoveryKey, QString newPassword);
    QCoro::Task<> changePassword(QString newPassword);
    QCoro::Task<QString> regenerateRecoveryKey();
    QCoro::Task<> deleteAccount(QString password);
    QCoro::Task<> signOut();

    QCoro::Task<> submitFeedback(FeedbackSubmission feedback);
    QCoro::Task<std::optional<QString>> getSettings();
    QCoro::Task<> putSettings(QString settings);

    // Cloud processing with a fresh access token (AccountCloudProcessing.cpp).
    QCoro::Task<ZovEstimate> zovEstimate() override;
    QCoro::Task<> processCloudTranscribe(CloudTranscribeArgs args) override;
    QCoro::Task<> processCloudStructure(CloudStructureArgs args) override;

    // Sync and audio backup register here; a sign-out waits for every hook before it deletes
    // the session and clears the watermarks. Answers the handle to remove it with.
    int addSessionEndingHook(SessionEndingHook hook);
    void removeSessionEndingHook(int handle);

    // Test seam: replaces the state outright; a restore still running gives up.
    void set(AccountState state);

private:
    struct Session {
        QString token;
        QString refreshToken;
        QString email;
    };

    QCoro::Task<> hydrate(quint64 generation);
    QCoro::Task<> refreshAccount();
    QCoro::Task<QString> sharedRefresh();
    QCoro::Task<QString> refreshOnce();
    QCoro::Task<> expireSession();
    QCoro::Task<> persist(SecretBytes dek, QString email, QString syncEpoch, QString refreshToken,
                          QString token);
    QCoro::Task<QString> establishAccount(QString email, QString password, QString code, bool reset);
    QCoro::Task<> completeSignOut();
    QCoro::Task<> writeSession(Session session);
    QCoro::Task<> removeSessionItems();
    void forgetSession();
    void setSignOutPending(bool pending);
    bool expiringSoon(const QString& token) const;
    QString requireEmail() const;

    Services _services;
    std::unique_ptr<SyncApi> _api;
    std::optional<QString> _token;
    std::optional<QString> _refreshToken;
    std::optional<SecretBytes> _dek;
    std::shared_ptr<QPromise<QString>> _refreshFlight;
    // Moves whenever a session is stored or ended, so work begun for an older one stores nothing.
    quint64 _sessionGeneration = 0;
    std::map<int, SessionEndingHook> _sessionEndingHooks;
    int _nextHook = 1;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

}  // namespace vellis
