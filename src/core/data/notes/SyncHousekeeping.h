#pragma once

#include "base/framework/EventLog.h"
#include "core/data/model/Note.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

namespace vellis {

class NoteStoreCore;

// What sync, recording backup, start-up and sign-out need of the note store beyond the notes
// themselves: the first-sync strategies, the full-text rebuild after a pull, the backup
// bookkeeping, the removal of dead placeholders, seeding, the reset and the tombstone purge.
//
// Runs on the note store's one database worker like every class of the store (see
// NoteRepository): one job per operation, database errors reach the caller unless said otherwise.
class SyncHousekeeping {
public:
    // Made by NoteRepositories, over the store's shared core. The log records the placeholders
    // that could not be removed.
    explicit SyncHousekeeping(std::shared_ptr<NoteStoreCore> core, EventLog& log = EventLog::shared());

    // Each first-sync strategy runs in one transaction: when it fails, nothing of it stays.

    // Merges every group of notebooks whose trimmed, lower-cased names match into one: the first
    // synced member when there is one, else the first member.
    QCoro::Task<> autoMergeOnSignIn(QStringList localNotebookIds);
    // Appends " (Synced)" to every synced notebook whose name a local notebook also has.
    QCoro::Task<> keepSyncedSeparate(QStringList localNotebookIds);
    // Sends each local notebook to the trash, where it can be restored.
    QCoro::Task<> discardLocalNotes(QStringList localNotebookIds);
    // Whether a live note, in the trash or not, lies in one of the notebooks.
    QCoro::Task<bool> hasNotesInNotebooks(QStringList notebookIds);
    // Deletes each notebook for good, in order.
    QCoro::Task<> removeNotebooks(QStringList notebookIds);
    // Rewrites the full-text row of each live note and removes it for a tombstone or missing note.
    QCoro::Task<> rebuildFtsForNotes(QStringList noteIds);

    // Visible notes with a recording but no backup, newest first, in list form.
    QCoro::Task<QList<Note>> notesNeedingAudioBackup();
    QCoro::Task<> setAudioBackup(QString noteId, QString backupId, qint64 bytes);
    QCoro::Task<> clearAudioBackup(QString noteId);
    // True when the note row exists as a tombstone.
    QCoro::Task<bool> isNoteTombstoned(QString noteId);

    // Deletes this device's pending notes that hold no recording, backup or transcript. A note
    // that fails to go is left as it was, logged once, and the others are still tried.
    QCoro::Task<> pruneDeadPendingNotes();
    // Creates the notebook "Notes" when no live notebook is outside the trash.
    QCoro::Task<> ensureSeeded();
    // Erases every note, folder and notebook without tombstones, then seeds "Notes".
    QCoro::Task<> resetToDefaultState();
    // Physically removes the tombstones older than 30 days, or older than the day pushedThrough
    // falls on when that is earlier. Answers how many rows went.
    QCoro::Task<int> vacuumTombstones(std::optional<QDateTime> pushedThrough = std::nullopt);

private:
    std::shared_ptr<NoteStoreCore> _core;
    EventLog& _log;
};

}  // namespace vellis
