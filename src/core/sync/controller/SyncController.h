#pragma once

#include "base/framework/Clock.h"
#include "base/framework/EventLog.h"
#include "base/framework/PreferencesStore.h"
#include "base/framework/StateHolder.h"
#include "base/framework/TimerFactory.h"
#include "core/data/model/MergeStrategy.h"
#include "core/sync/controller/MergePromptController.h"
#include "core/sync/controller/SyncStatus.h"
#include "core/sync/crypto/SecretBytes.h"
#include "core/sync/engine/SyncEngine.h"
#include "replication/Hlc.h"

#include <QMetaObject>
#include <QPointer>
#include <QPromise>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace vellis {

class AccountController;
class NotebookRepository;
class SyncHousekeeping;
class SyncStoreWatermarks;
class VellisDatabase;

// Decides when sync runs while the person is signed in, carries out a device's first sync
// (asking how to merge when both sides hold notes), and turns every outcome into the SyncStatus
// the banner and the account page show. One object for the whole run: it follows the account's
// state and builds its engine anew inside, so holders of it never see a torn-down instance.
//
// Passes run one at a time; requests during a pass collapse into one more. After a sign-out
// begins, nothing a running pass does is written, and the sign-out waits for the pass to end.
class SyncController : public StateHolder<SyncStatus> {
public:
    struct NoteStore {
        std::shared_ptr<VellisDatabase> database;
        std::shared_ptr<NotebookRepository> notebooks;
        std::shared_ptr<SyncHousekeeping> housekeeping;
    };
    struct EngineParts {
        VellisDatabase& database;
        SyncHousekeeping& housekeeping;
        SyncStoreWatermarks& watermarks;
        std::function<QCoro::Task<QString>()> tokenProvider;
        SecretBytes dataKey;
    };
    using ServiceFactory = std::function<std::unique_ptr<SyncEngine>(EngineParts)>;
    // Calls back each time the app comes back to the foreground, until the answer is dropped.
    using ResumeObserver = std::function<std::shared_ptr<void>(std::function<void()>)>;

    struct Services {
        std::shared_ptr<AccountController> account;  // none: sync stays disabled
        // The started note store.
        std::function<QCoro::Task<NoteStore>()> noteStore;
        std::shared_ptr<PreferencesStore> preferences;
        std::shared_ptr<MergePromptController> mergePrompt;
        // The engine the app runs (a SyncService of the built-in service address) when empty.
        ServiceFactory serviceFactory;
        ResumeObserver observeResume;
        const Clock* clock = &SystemClock::instance();
        TimerFactory* timers = &QtTimerFactory::instance();
        EventLog* log = &EventLog::shared();
    };

    static constexpr int kDebounceMs = 3000;
    // Waits before the retries after a failure the service may recover from; the last repeats.
    static constexpr std::array<int, 4> kRetryDelaysMs{10'000, 30'000, 60'000, 120'000};

    // Without an account: always disabled (a stand-in for tests of its holders).
    SyncController();
    explicit SyncController(Services services);
    ~SyncController() override;

    // Runs a pass now, or asks the running one for one more; ends when the pass it started ends.
    QCoro::Task<> syncNow();
    // Carries out the person's first-sync choice (in the background).
    virtual void resolveMerge(MergeStrategy strategy);
    QCoro::Task<> carryOutMerge(MergeStrategy strategy);
    // Tears everything down and shows disabled.
    virtual void stop();
    // Pushes what is pending: true when that worked.
    QCoro::Task<bool> isFullySynced();

private:
    struct Session;

    void rebuild();
    void teardown();
    QCoro::Task<> startUp(quint64 generation);
    QCoro::Task<int> runSync(std::shared_ptr<Session> session, quint64 generation);
    void startPurge(std::shared_ptr<Session> session, const Hlc& pushedThrough);
    void restartDebounce();
    void scheduleRetry();
    void finishRunning();
    QCoro::Task<> untilIdle();
    QCoro::Task<> endSession();
    // The session-ending hook: ends this controller's session while it still exists.
    static QCoro::Task<> endSessionOf(QPointer<SyncController> self);
    // Logs "sync.fail" with the error's type and shows its text.
    void failWith(const std::exception& error);
    bool signedIn() const;
    bool stale(quint64 generation) const { return generation != _generation; }
    SyncStatus statusWith(SyncPhase phase) const;

    Services _services;
    std::shared_ptr<Session> _session;
    std::unique_ptr<Timer> _debounce;
    std::unique_ptr<Timer> _retry;
    int _retryAttempt = 0;
    QMetaObject::Connection _tableChanges;
    QMetaObject::Connection _accountChanges;
    std::shared_ptr<void> _resumeSubscription;
    std::optional<QDateTime> _lastSyncedAt;
    bool _running = false;
    bool _rerunRequested = false;
    quint64 _generation = 0;
    bool _mergeAwaited = false;
    QStringList _pendingIds;
    // The canonical clock when this engine's first sync began: rows of other devices up to it are
    // sent by the push that completes the first sync.
    std::optional<Hlc> _firstSyncBegan;
    bool _wasEnabled = false;
    bool _passFinishedSinceEnabled = false;
    int _sessionEndingHook = 0;
    std::vector<std::shared_ptr<QPromise<void>>> _idleWaiters;
};

}  // namespace vellis
