#include "core/sync/audio/AudioBackupController.h"

#include "base/framework/RunDetached.h"
#include "core/data/database/VellisDatabase.h"
#include "core/data/notes/SyncHousekeeping.h"
#include "core/sync/AccountController.h"
#include "core/sync/SyncApiException.h"
#include "core/sync/audio/AudioBackupService.h"

#include <QFile>
#include <QFileInfo>
#include <QTimer>

namespace vellis {
namespace {

const QString phaseEvent = QStringLiteral("audio-backup.phase");

QCoro::Task<QString> freshTokenOf(std::weak_ptr<AccountController> weak) {
    const std::shared_ptr<AccountController> account = weak.lock();
    if (!account) throw AccountStateError(QStringLiteral("not signed in"));
    QString token = co_await account->freshToken();
    co_return token;
}

}  // namespace

AudioBackupController::AudioBackupController(Services services) : _services(std::move(services)) {
    if (!_services.account) return;
    connect(_services.account.get(), &StateNotifier::changed, this, [this] { accountChanged(); });
    _sessionEndingHook = _services.account->addSessionEndingHook([this] { return sessionEnding(); });
    accountChanged();
}

AudioBackupController::~AudioBackupController() {
    dispose();
}

void AudioBackupController::dispose() {
    if (_disposed) return;
    _disposed = true;
    teardown();
    if (!_services.account) return;
    disconnect(_services.account.get(), nullptr, this, nullptr);
    _services.account->removeSessionEndingHook(_sessionEndingHook);
}

void AudioBackupController::accountChanged() {
    if (_disposed) return;
    teardown();
    const quint64 generation = _generation;
    if (_services.account->state().status != AccountStatus::signedIn) {
        setState({AudioBackupPhase::disabled});
        return;
    }
    setState({AudioBackupPhase::idle});
    QTimer::singleShot(0, this, [this, generation] {
        if (generation == _generation) runDetached(startUp(generation), *_services.log);
    });
}

void AudioBackupController::teardown() {
    // A start-up or pass of the session ending here finds the generation moved and records nothing.
    ++_generation;
    _debounce.reset();
    QObject::disconnect(_tableChanges);
    if (_service) _service->close();
    _service.reset();
    _store = {};
    _running = false;
    _rerunRequested = false;
    _hold = false;
}

bool AudioBackupController::outdated(quint64 generation) const {
    return generation != _generation || _disposed;
}

void AudioBackupController::stop() {
    teardown();
    setState({AudioBackupPhase::disabled});
}

QCoro::Task<> AudioBackupController::sessionEnding() {
    stop();
    co_return;
}

QCoro::Task<> AudioBackupController::startUp(quint64 generation) {
    const std::shared_ptr<AccountController> account = _services.account;
    if (!account->dek() || !account->token()) co_return;
    const SecretBytes dataKey = *account->dek();
    const std::weak_ptr<bool> alive = _alive;
    const AudioBackupNoteStore store = co_await _services.noteStore();
    if (alive.expired() || outdated(generation)) co_return;

    _service = std::make_shared<AudioBackupService>(AudioBackupService::Services{
        dataKey, store.housekeeping,
        [weak = std::weak_ptr<AccountController>(account)] { return freshTokenOf(weak); },
        _services.baseAddress, _services.paths, _services.stalledTransferMs});
    _store = store;
    _tableChanges =
        connect(store.database.get(), &VellisDatabase::tablesChanged, this, [this] { debounce(); });
    runDetached(reconcileOrphans(), *_services.log);
    co_await run();
}

void AudioBackupController::debounce() {
    if (!_service || _hold) return;
    _debounce = _services.timers->singleShot(debounceMs, [this] { runDetached(run(), *_services.log); });
}

void AudioBackupController::resumed() {
    if (!_service) return;
    _hold = false;
    runDetached(run(), *_services.log);
    runDetached(reconcileOrphans(), *_services.log);
}

void AudioBackupController::networkChanged(bool online) {
    if (!_service || !online) return;
    _hold = false;
    runDetached(run(), *_services.log);
}

void AudioBackupController::retry() {
    runDetached(runRetry(), *_services.log);
}

QCoro::Task<> AudioBackupController::runRetry() {
    _hold = false;
    co_await run();
}

bool AudioBackupController::networkAllowed() const {
    if (!_services.networkOnline) return true;
    return _services.networkOnline().value_or(true);
}

QCoro::Task<> AudioBackupController::run() {
    if (!_service) co_return;
    if (_running) {
        _rerunRequested = true;
        co_return;
    }
    _running = true;
    const quint64 generation = _generation;
    const std::shared_ptr<AudioBackupService> service = _service;
    const std::shared_ptr<SyncHousekeeping> housekeeping = _store.housekeeping;
    EventLog& log = *_services.log;
    // Only a pass of the current session may change anything.
    const auto stale = [this, alive = std::weak_ptr<bool>(_alive), generation] {
        return alive.expired() || outdated(generation);
    };
    try {
        for (;;) {
            _rerunRequested = false;
            if (!_services.keepSourceAudio()) {
                setState({AudioBackupPhase::idle});
                break;
            }
            if (!networkAllowed()) {
                setState({AudioBackupPhase::waitingForNetwork});
                break;
            }
            const QList<Note> backlog = co_await housekeeping->notesNeedingAudioBackup();
            if (stale()) co_return;
            if (backlog.isEmpty()) {
                setState({AudioBackupPhase::idle});
                break;
            }
            setState({AudioBackupPhase::working});
            bool stopped = false;
            for (const Note& note : backlog) {
                if (_services.account->state().status != AccountStatus::signedIn) {
                    stopped = true;
                    break;
                }
                try {
                    co_await service->backupNote(note);
                    if (stale()) co_return;
                } catch (const SyncApiException& error) {
                    if (stale()) co_return;
                    log.log(phaseEvent,
                            QStringLiteral("upload-error %1 %2").arg(error.statusCode()).arg(error.error()));
                    if (error.statusCode() == 413) continue;
                    stopped = true;
                    if (error.statusCode() == 429) {
                        _hold = true;
                        setState({AudioBackupPhase::overCap});
                    } else if (error.statusCode() == 0) {
                        setState({AudioBackupPhase::waitingForNetwork});
                    } else {
                        setState({AudioBackupPhase::error});
                    }
                    break;
                } catch (const std::exception& error) {
                    if (stale()) co_return;
                    log.log(phaseEvent, QStringLiteral("skipped-note ") + errorTypeName(error));
                }
            }
            // Views follow the note store, so the recorded backups show without a refresh here.
            if (!stopped) setState({AudioBackupPhase::idle});
            if (!_rerunRequested || _hold) break;
        }
    } catch (const std::exception&) {
        if (!stale()) _running = false;
        throw;
    }
    if (!stale()) _running = false;
}

QCoro::Task<> AudioBackupController::reconcileOrphans() {
    if (!_service) co_return;
    const quint64 generation = _generation;
    const std::shared_ptr<AudioBackupService> service = _service;
    const std::shared_ptr<SyncHousekeeping> housekeeping = _store.housekeeping;
    const std::weak_ptr<bool> alive = _alive;
    QList<AudioBackupItem> backups;
    try {
        backups = co_await service->list();
    } catch (const VellisError&) {
        co_return;  // ignored by design: the next reconciliation lists again
    }
    for (const AudioBackupItem& backup : backups) {
        if (alive.expired() || outdated(generation)) co_return;
        try {
            const bool tombstoned = co_await housekeeping->isNoteTombstoned(backup.noteId);
            if (alive.expired() || outdated(generation)) co_return;
            if (tombstoned) co_await service->remove(backup.id);
        } catch (const VellisError&) {
            // Ignored by design: this backup stays, and the next reconciliation tries again.
        }
    }
}

QCoro::Task<bool> AudioBackupController::deleteBackup(QString backupId) {
    if (!_service) co_return false;
    const std::shared_ptr<AudioBackupService> service = _service;
    try {
        co_await service->remove(backupId);
    } catch (const VellisError&) {
        co_return false;  // the caller keeps the backup and its note's fields
    }
    co_return true;
}

QCoro::Task<std::optional<QString>> AudioBackupController::downloadFor(Note note) {
    if (!_service || !note.audioBackupId) co_return std::nullopt;
    const std::shared_ptr<AudioBackupService> service = _service;
    const AudioBackupPaths paths = _services.paths;
    const std::optional<QString> target = paths.cachePath(*note.audioBackupId, note.audioPath);
    if (!target) throw AudioBackupStateError(QStringLiteral("the backup id is not fit for a file name"));
    co_await service->restore(note, *target);
    // A copy restored earlier under the default extension is not needed beside this one.
    const std::optional<QString> plain = paths.cachePath(*note.audioBackupId, std::nullopt);
    if (plain && *plain != *target && QFileInfo::exists(*plain)) QFile::remove(*plain);
    co_return target;
}

}  // namespace vellis
