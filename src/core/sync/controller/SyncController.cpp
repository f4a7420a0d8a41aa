#include "core/sync/controller/SyncController.h"

#include "base/framework/RunDetached.h"
#include "core/data/database/VellisDatabase.h"
#include "core/data/notes/NotebookRepository.h"
#include "core/data/notes/SyncHousekeeping.h"
#include "core/data/notes/TombstoneGc.h"
#include "core/sync/AccountController.h"
#include "core/sync/SyncApiException.h"
#include "core/sync/controller/SyncTexts.h"
#include "core/sync/engine/SyncPoisonException.h"
#include "core/sync/engine/SyncService.h"
#include "core/sync/engine/SyncStoreWatermarks.h"

#include <QPointer>
#include <QSet>

#include <QCoro/QCoroFuture>

#include <typeinfo>

namespace vellis {

// What one signed-in build runs on. A pass holds it, so it outlives a teardown during the pass.
struct SyncController::Session {
    NoteStore store;
    std::unique_ptr<SyncStoreWatermarks> watermarks;
    std::unique_ptr<SyncEngine> engine;
};

namespace {

QCoro::Task<QString> freshTokenOf(std::weak_ptr<AccountController> account) {
    const std::shared_ptr<AccountController> held = account.lock();
    if (!held) throw AccountStateError(QStringLiteral("not signed in"));
    const QString token = co_await held->freshToken();
    co_return token;
}

std::unique_ptr<SyncEngine> appEngine(SyncController::EngineParts parts) {
    return std::make_unique<SyncService>(parts.database, parts.housekeeping, parts.watermarks,
                                         std::move(parts.tokenProvider), std::move(parts.dataKey));
}

QStringList idsOf(const QList<Notebook>& notebooks) {
    QStringList ids;
    for (const Notebook& notebook : notebooks) ids << notebook.id;
    return ids;
}

// The operation ran on after a sign-out or a rebuild began; what it found is not used.
VELLIS_DECLARE_ERROR(SyncSupersededError, VellisError);

}  // namespace

QCoro::Task<> SyncController::endSessionOf(QPointer<SyncController> self) {
    if (self) co_await self->endSession();
}

SyncController::SyncController() : SyncController(Services{}) {}

SyncController::SyncController(Services services) : _services(std::move(services)) {
    if (!_services.serviceFactory) _services.serviceFactory = appEngine;
    if (!_services.account) return;
    _accountChanges = connect(_services.account.get(), &StateNotifier::changed, this, [this] { rebuild(); });
    QPointer<SyncController> self(this);
    _sessionEndingHook = _services.account->addSessionEndingHook([self] { return endSessionOf(self); });
    rebuild();
}

SyncController::~SyncController() {
    teardown();
    if (_services.account) _services.account->removeSessionEndingHook(_sessionEndingHook);
    for (const auto& waiter : _idleWaiters) waiter->finish();
}

bool SyncController::signedIn() const {
    return _services.account && _services.account->state().status == AccountStatus::signedIn;
}

SyncStatus SyncController::statusWith(SyncPhase phase) const {
    return SyncStatus{phase, _lastSyncedAt, std::nullopt,
                      phase == SyncPhase::syncing && !_passFinishedSinceEnabled};
}

// --- Build and teardown ---

void SyncController::rebuild() {
    teardown();
    const quint64 generation = _generation;
    const bool enabled = signedIn();
    if (enabled && !_wasEnabled) _passFinishedSinceEnabled = false;
    _wasEnabled = enabled;
    if (!enabled) {
        setState(SyncStatus{});
        return;
    }
    setState(statusWith(SyncPhase::idle));
    runDetached(startUp(generation), *_services.log);
}

void SyncController::teardown() {
    ++_generation;
    _debounce.reset();
    _retry.reset();
    _retryAttempt = 0;
    _mergeAwaited = false;
    _pendingIds.clear();
    _firstSyncBegan.reset();
    disconnect(_tableChanges);
    _resumeSubscription.reset();
    if (_session) _session->engine->cancel();
    _session.reset();
}

void SyncController::stop() {
    teardown();
    setState(SyncStatus{});
}

// The account's sign-out waits here: nothing of a running pass is written after this starts,
// and the watermarks are cleared only once the pass has ended.
QCoro::Task<> SyncController::endSession() {
    stop();
    co_await untilIdle();
}

QCoro::Task<> SyncController::untilIdle() {
    QPointer<SyncController> self(this);
    while (self && _running) {
        auto waiter = std::make_shared<QPromise<void>>();
        waiter->start();
        _idleWaiters.push_back(waiter);
        QFuture<void> ended = waiter->future();
        co_await ended;
    }
}

void SyncController::finishRunning() {
    _running = false;
    for (const auto& waiter : std::exchange(_idleWaiters, {})) waiter->finish();
}

QCoro::Task<> SyncController::startUp(quint64 generation) {
    QPointer<SyncController> self(this);
    const std::shared_ptr<AccountController> account = _services.account;
    if (!account->dek() || !account->token()) co_return;
    const SecretBytes dataKey = *account->dek();
    const NoteStore store = co_await _services.noteStore();
    if (!self || stale(generation)) co_return;

    auto session = std::make_shared<Session>();
    session->store = store;
    session->watermarks = std::make_unique<SyncStoreWatermarks>(*_services.preferences);
    session->engine = _services.serviceFactory(EngineParts{
        *store.database, *store.housekeeping, *session->watermarks,
        [weak = std::weak_ptr<AccountController>(account)] { return freshTokenOf(weak); }, dataKey});
    // The note views follow the store's own announcements of what a merge changed, so a landed
    // page needs no refresh of its own.
    _session = session;
    if (_services.observeResume) {
        _resumeSubscription = _services.observeResume([self] {
            if (self) runDetached(self->syncNow(), *self->_services.log);
        });
    }
    _tableChanges =
        connect(store.database.get(), &VellisDatabase::tablesChanged, this, [this] { restartDebounce(); });
    co_await syncNow();
}

// --- Triggers ---

void SyncController::restartDebounce() {
    _debounce = _services.timers->singleShot(kDebounceMs, [this] {
        _debounce.reset();
        runDetached(syncNow(), *_services.log);
    });
}

void SyncController::scheduleRetry() {
    const int delay =
        kRetryDelaysMs[std::size_t(std::min<int>(_retryAttempt, int(kRetryDelaysMs.size()) - 1))];
    ++_retryAttempt;
    _retry = _services.timers->singleShot(delay, [this] {
        _retry.reset();
        runDetached(syncNow(), *_services.log);
    });
}

// --- A pass ---

QCoro::Task<> SyncController::syncNow() {
    if (!signedIn()) {
        stop();
        co_return;
    }
    if (!_session || _mergeAwaited) co_return;
    if (_running) {
        _rerunRequested = true;
        co_return;
    }
    QPointer<SyncController> self(this);
    _running = true;
    bool succeeded = false;
    bool retryable = false;
    bool finished = false;  // a pass of the current build ended
    do {
        _rerunRequested = false;
        const std::shared_ptr<Session> session = _session;
        if (!session || _mergeAwaited) break;
        const quint64 generation = _generation;
        setState(statusWith(SyncPhase::syncing));
        std::optional<int> merged;
        std::exception_ptr failure;
        try {
            merged = co_await runSync(session, generation);
        } catch (const std::exception&) {
            failure = std::current_exception();  // handled below once the pass is known current
        }
        if (!self) co_return;
        if (stale(generation)) continue;
        finished = true;
        succeeded = merged.has_value();
        retryable = false;
        if (succeeded) {
            _lastSyncedAt = _services.clock->nowLocal();
            const bool laterPass = _passFinishedSinceEnabled;
            setState(statusWith(SyncPhase::idle));
            const std::optional<Hlc> pushedThrough = session->watermarks->lastPushedHlc();
            if (laterPass && pushedThrough) startPurge(session, *pushedThrough);
            continue;
        }
        try {
            std::rethrow_exception(failure);
        } catch (const SyncApiException& error) {
            _services.log->log(QStringLiteral("sync.error"),
                               QStringLiteral("%1 %2").arg(error.statusCode()).arg(error.error()));
            const int code = error.statusCode();
            retryable = code == 0 || code >= 500;
            if (code == 0) {
                setState(statusWith(SyncPhase::offline));
            } else {
                SyncStatus status = statusWith(SyncPhase::error);
                status.error = code == 401   ? QString::fromUtf8(synctexts::sessionExpired)
                               : code == 426 ? QString::fromUtf8(synctexts::outdated)
                                             : error.error();
                setState(status);
            }
        } catch (const SyncPoisonException& error) {
            _services.log->log(QStringLiteral("sync.poison"),
                               QStringLiteral("cursor %1").arg(error.cursor()));
            SyncStatus status = statusWith(SyncPhase::error);
            status.error = QString::fromUtf8(synctexts::poisoned);
            setState(status);
        } catch (const std::exception& error) {
            failWith(error);
        }
    } while (_rerunRequested);
    finishRunning();
    if (finished) _passFinishedSinceEnabled = true;
    if (!finished) co_return;
    if (succeeded) {
        _retryAttempt = 0;
        _retry.reset();
    } else if (retryable) {
        scheduleRetry();
    }
}

void SyncController::failWith(const std::exception& error) {
    const auto* known = dynamic_cast<const VellisError*>(&error);
    _services.log->log(QStringLiteral("sync.fail"),
                       QString::fromUtf8(known ? known->typeName() : typeid(error).name()));
    SyncStatus status = statusWith(SyncPhase::error);
    status.error = QString::fromUtf8(error.what());
    setState(status);
}

// The first-sync decision tree; the number of changesets merged.
QCoro::Task<int> SyncController::runSync(std::shared_ptr<Session> session, quint64 generation) {
    SyncEngine& engine = *session->engine;
    NotebookRepository& notebookRepository = *session->store.notebooks;
    SyncHousekeeping& housekeeping = *session->store.housekeeping;
    SyncStore& store = session->watermarks->store();
    QPointer<SyncController> self(this);
    auto checkCurrent = [&] {
        if (!self || stale(generation)) throw SyncSupersededError(QStringLiteral("sync was stopped"));
    };
    if (store.firstSyncDone()) {
        const int merged = co_await engine.syncNow();
        co_return merged;
    }

    if (!_firstSyncBegan) {
        const Hlc began = co_await engine.canonicalTime();
        checkCurrent();
        _firstSyncBegan = began;
    }
    const Hlc othersThrough = *_firstSyncBegan;
    QStringList localIds;
    if (const std::optional<QStringList> stored = store.firstSyncLocalIds()) {
        localIds = *stored;
    } else {
        const QList<Notebook> notebooks = co_await notebookRepository.getNotebooks();
        checkCurrent();
        localIds = idsOf(notebooks);
        store.setFirstSyncLocalIds(localIds);
    }
    if (store.lastPulledCursor() == 0) {
        co_await engine.bootstrapFromSnapshot();
        checkCurrent();
    }
    const int merged = co_await engine.pull(true);
    checkCurrent();

    const QList<Notebook> now = co_await notebookRepository.getNotebooks();
    checkCurrent();
    const QSet<QString> local(localIds.begin(), localIds.end());
    bool remote = false;
    for (const Notebook& notebook : now) remote = remote || !local.contains(notebook.id);

    if (remote) {
        const bool localNotes = co_await housekeeping.hasNotesInNotebooks(localIds);
        checkCurrent();
        if (localNotes) {
            _pendingIds = localIds;
            _mergeAwaited = true;
            if (_services.mergePrompt) _services.mergePrompt->show();
            co_return merged;
        }
        co_await housekeeping.removeNotebooks(localIds);
        checkCurrent();
    }
    co_await engine.push(engine.restoredOwnThrough(), othersThrough);
    checkCurrent();
    store.completeFirstSync();
    co_return remote ? merged + 1 : merged;
}

void SyncController::startPurge(std::shared_ptr<Session> session, const Hlc& pushedThrough) {
    const QDateTime through = QDateTime::fromMSecsSinceEpoch(pushedThrough.instantUs() / 1000);
    auto purge = [](std::shared_ptr<Session> held, std::shared_ptr<PreferencesStore> preferences,
                    const Clock* clock, QDateTime pushed) -> QCoro::Task<> {
        const int removed =
            co_await maybeVacuumTombstones(*held->store.housekeeping, *preferences, *clock, pushed);
        if (removed > 0) co_await held->engine->maybeWriteSnapshot();
    };
    runDetached(purge(std::move(session), _services.preferences, _services.clock, through), *_services.log);
}

// --- The merge choice ---

void SyncController::resolveMerge(MergeStrategy strategy) {
    runDetached(carryOutMerge(strategy), *_services.log);
}

QCoro::Task<> SyncController::carryOutMerge(MergeStrategy strategy) {
    const std::shared_ptr<Session> session = _session;
    const QStringList ids = std::exchange(_pendingIds, {});
    _mergeAwaited = false;
    if (_services.mergePrompt) _services.mergePrompt->hide();
    if (!session || ids.isEmpty() || !signedIn()) co_return;

    QPointer<SyncController> self(this);
    const quint64 generation = _generation;
    const std::optional<Hlc> othersThrough = _firstSyncBegan;
    _running = true;
    setState(statusWith(SyncPhase::syncing));
    bool succeeded = false;
    try {
        SyncHousekeeping& housekeeping = *session->store.housekeeping;
        switch (strategy) {
            case MergeStrategy::autoMerge:
                co_await housekeeping.autoMergeOnSignIn(ids);
                break;
            case MergeStrategy::discardLocal:
                co_await housekeeping.discardLocalNotes(ids);
                break;
            case MergeStrategy::keepSeparate:
                co_await housekeeping.keepSyncedSeparate(ids);
                break;
        }
        if (!self || stale(generation)) throw SyncSupersededError(QStringLiteral("sync was stopped"));
        session->watermarks->store().completeFirstSync();
        co_await session->engine->push(std::nullopt, othersThrough);
        succeeded = true;
    } catch (const std::exception& error) {
        if (self && !stale(generation)) failWith(error);
    }
    if (!self) co_return;
    finishRunning();
    if (!succeeded || stale(generation)) co_return;
    _lastSyncedAt = _services.clock->nowLocal();
    setState(statusWith(SyncPhase::idle));
    _rerunRequested = false;
    co_await syncNow();
}

// --- Before signing out ---

QCoro::Task<bool> SyncController::isFullySynced() {
    const std::shared_ptr<Session> session = _session;
    if (!session) co_return false;
    try {
        co_await session->engine->push();
    } catch (const std::exception&) {
        co_return false;
    }
    co_return true;
}

}  // namespace vellis
