#pragma once

#include "base/framework/EventLog.h"
#include "base/framework/StateHolder.h"
#include "base/framework/TimerFactory.h"
#include "core/data/model/Note.h"
#include "core/sync/audio/AudioBackupPaths.h"
#include "core/sync/audio/AudioBackupStatus.h"

#include <QMetaObject>
#include <QString>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

namespace vellis {

class AccountController;
class AudioBackupService;
class SyncHousekeeping;
class VellisDatabase;

// The note store as the backup uses it: its housekeeping, and the database whose table changes it
// follows.
struct AudioBackupNoteStore {
    std::shared_ptr<SyncHousekeeping> housekeeping;
    std::shared_ptr<VellisDatabase> database;
};

// Backs up every kept recording without a backup while the user is signed in and keeps source
// audio, one pass at a time: 5 s after the last table change (unless uploads are held), when the
// app is resumed and when the network returns. Follows the account by itself: every change of the
// account's state tears the running session down and, when signed in, starts a new one; a start
// or pass begun for an older session records nothing. Also restores and deletes backups for the
// notes interface.
class AudioBackupController : public StateHolder<AudioBackupStatus> {
public:
    static constexpr int debounceMs = 5000;

    struct Services {
        std::shared_ptr<AccountController> account;
        std::function<QCoro::Task<AudioBackupNoteStore>()> noteStore;
        std::function<bool()> keepSourceAudio;
        // Whether the network allows uploads now; none when that cannot be told, which allows them.
        std::function<std::optional<bool>()> networkOnline;
        QUrl baseAddress;
        AudioBackupPaths paths;
        int stalledTransferMs = 60'000;
        TimerFactory* timers = &QtTimerFactory::instance();
        EventLog* log = &EventLog::shared();
    };

    // Without an account it stays disabled and does nothing (test doubles of the root view).
    explicit AudioBackupController(Services services);
    ~AudioBackupController() override;

    // The operations the root view and the notes interface call are virtual, so their tests can
    // stand in for the backup.
    virtual AudioBackupStatus status() const { return state(); }

    // Tears the session down (a running pass stops at once and records nothing more) and shows
    // disabled until the account changes again.
    virtual void stop();
    // Stops for good: the entry is gone.
    void dispose();

    // Releases the hold and runs a pass; runRetry() waits for it.
    virtual void retry();
    QCoro::Task<> runRetry();
    // False when no session runs or the service refused; never throws.
    virtual QCoro::Task<bool> deleteBackup(QString backupId);
    // Restores the note's recording into the audio cache and answers its path; none without a
    // session or a backup. Failures are passed on.
    virtual QCoro::Task<std::optional<QString>> downloadFor(Note note);

    // The app came back to the foreground, or the network changed.
    void resumed();
    void networkChanged(bool online);

private:
    void accountChanged();
    void teardown();
    QCoro::Task<> startUp(quint64 generation);
    void debounce();
    QCoro::Task<> run();
    QCoro::Task<> reconcileOrphans();
    bool networkAllowed() const;
    QCoro::Task<> sessionEnding();
    // Whether work begun in that generation must give up: the session it ran for has ended.
    bool outdated(quint64 generation) const;

    Services _services;
    std::shared_ptr<AudioBackupService> _service;
    AudioBackupNoteStore _store;
    std::unique_ptr<Timer> _debounce;
    QMetaObject::Connection _tableChanges;
    int _sessionEndingHook = 0;
    quint64 _generation = 0;
    bool _running = false;
    bool _rerunRequested = false;
    bool _hold = false;
    bool _disposed = false;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

}  // namespace vellis
