#include "core/data/notes/SyncHousekeeping.h"

#include "base/framework/VellisError.h"
#include "base/sqlite/SqliteStatement.h"
#include "core/data/database/NoteTables.h"
#include "core/data/notes/IdRuns.h"
#include "core/data/notes/NoteRows.h"
#include "core/data/notes/NoteStoreCore.h"
#include "core/data/notes/NoteTreeTexts.h"
#include "core/data/notes/TreeSqlArgs.h"

#include <QHash>
#include <QSet>
#include <QTimeZone>

#include <exception>

namespace vellis {

namespace {

using noterows::kListedNotebooks;
using treesql::nameKey;

const QString kByPosition = QStringLiteral("position ASC");

// This device's placeholders that hold nothing: only this device's, since a pending note from
// another device may be a recording still in progress there.
const QString kDeadPendingNotes = QStringLiteral(
    "SELECT id FROM notes WHERE pending = 1 AND is_deleted = 0 AND deleted_at IS NULL "
    "AND audio_path IS NULL AND audio_backup_id IS NULL "
    "AND (raw_transcript IS NULL OR TRIM(raw_transcript) = '') AND node_id = ?1");

constexpr qint64 kTombstoneAgeSeconds = 30 * 24 * 60 * 60;
constexpr int kTombstonesPerStatement = 5000;

// A statement straight on the connection, outside replication; answers the rows it changed.
int executeDirect(SqlCrdt& crdt, const QString& sql, const std::vector<SqlValue>& args) {
    SqliteStatement::execute(crdt.db(), sql, args);
    return sqlite3_changes(crdt.db());
}

}  // namespace

SyncHousekeeping::SyncHousekeeping(std::shared_ptr<NoteStoreCore> core, EventLog& log)
    : _core(std::move(core)), _log(log) {}

// --- First sync ---

QCoro::Task<> SyncHousekeeping::autoMergeOnSignIn(QStringList localNotebookIds) {
    return _core->write([=](NoteStoreCore& core, CrdtExecutor& tx) {
        const QSet<QString> local(localNotebookIds.begin(), localNotebookIds.end());
        // Groups in the order of their first member, members in notebook order.
        QStringList keys;
        QHash<QString, QList<Notebook>> groups;
        for (const Notebook& notebook : core.loadNotebooks(kListedNotebooks, kByPosition, true)) {
            const QString key = nameKey(notebook.name);
            if (!groups.contains(key)) keys << key;
            groups[key].append(notebook);
        }
        for (const QString& key : keys) {
            const QList<Notebook>& group = groups.value(key);
            if (group.size() < 2) continue;
            const Notebook* survivor = &group.front();
            for (const Notebook& member : group) {
                if (!local.contains(member.id)) {
                    survivor = &member;
                    break;
                }
            }
            for (const Notebook& member : group) {
                if (member.id == survivor->id) continue;
                core.mergeNotebookInto(tx, member.id, survivor->id);
                core.deleteNotebookRows(tx, member.id);
            }
        }
    });
}

QCoro::Task<> SyncHousekeeping::keepSyncedSeparate(QStringList localNotebookIds) {
    return _core->write([=](NoteStoreCore& core, CrdtExecutor& tx) {
        const QSet<QString> local(localNotebookIds.begin(), localNotebookIds.end());
        const QList<Notebook> notebooks = core.loadNotebooks(kListedNotebooks, kByPosition, true);
        QSet<QString> localKeys;
        for (const Notebook& notebook : notebooks) {
            if (local.contains(notebook.id)) localKeys.insert(nameKey(notebook.name));
        }
        for (const Notebook& notebook : notebooks) {
            if (local.contains(notebook.id) || !localKeys.contains(nameKey(notebook.name))) continue;
            tx.execute(QStringLiteral("UPDATE notebooks SET name = ?1 WHERE id = ?2"),
                       {notebook.name + notetreetexts::kSyncedNotebookSuffix, notebook.id});
        }
    });
}

QCoro::Task<> SyncHousekeeping::discardLocalNotes(QStringList localNotebookIds) {
    return _core->write([=](NoteStoreCore& core, CrdtExecutor& tx) {
        for (const QString& id : localNotebookIds) {
            tx.execute(QStringLiteral("UPDATE notebooks SET deleted_at = ?1 WHERE id = ?2"),
                       {core.nowMs(), id});
        }
    });
}

QCoro::Task<bool> SyncHousekeeping::hasNotesInNotebooks(QStringList notebookIds) {
    return _core->read([=](NoteStoreCore& core) {
        bool found = false;
        forEachIdRun(notebookIds, [&](const QStringList& run) {
            if (found) return;
            found = !core.crdt()
                         .query(QStringLiteral("SELECT 1 AS found FROM notes "
                                               "WHERE is_deleted = 0 AND notebook_id IN (%1) LIMIT 1")
                                    .arg(numberedPlaceholders(1, int(run.size()))),
                                std::vector<SqlValue>(run.begin(), run.end()))
                         .empty();
        });
        return found;
    });
}

QCoro::Task<> SyncHousekeeping::removeNotebooks(QStringList notebookIds) {
    return _core->write([=](NoteStoreCore& core, CrdtExecutor& tx) {
        for (const QString& id : notebookIds) core.deleteNotebookRows(tx, id);
    });
}

QCoro::Task<> SyncHousekeeping::rebuildFtsForNotes(QStringList noteIds) {
    return _core->writeUnannounced({notetables::notesFts}, [=](NoteStoreCore& core, CrdtExecutor& tx) {
        for (const QString& id : noteIds) {
            const auto note = core.crdt().query(
                QStringLiteral("SELECT title FROM notes WHERE id = ?1 AND is_deleted = 0"), {id});
            if (note.empty()) {
                tx.executeRaw(QStringLiteral("DELETE FROM notes_fts WHERE note_id = ?1"), {id});
            } else {
                core.writeFtsRow(tx, id, note.front().text(QStringLiteral("title")), core.loadBlocks(id));
            }
        }
    });
}

// --- Recording backup ---

QCoro::Task<QList<Note>> SyncHousekeeping::notesNeedingAudioBackup() {
    return _core->read([](NoteStoreCore& core) {
        return core.loadNoteList(
            noterows::kVisible +
                QStringLiteral(" AND notes.audio_path IS NOT NULL AND notes.audio_backup_id IS NULL"),
            {}, QStringLiteral("created_at DESC"));
    });
}

QCoro::Task<> SyncHousekeeping::setAudioBackup(QString noteId, QString backupId, qint64 bytes) {
    return _core->write([=](NoteStoreCore&, CrdtExecutor& tx) {
        tx.execute(
            QStringLiteral("UPDATE notes SET audio_backup_id = ?1, audio_backup_bytes = ?2 WHERE id = ?3"),
            {backupId, bytes, noteId});
    });
}

QCoro::Task<> SyncHousekeeping::clearAudioBackup(QString noteId) {
    return _core->write([=](NoteStoreCore&, CrdtExecutor& tx) {
        tx.execute(QStringLiteral(
                       "UPDATE notes SET audio_backup_id = NULL, audio_backup_bytes = NULL WHERE id = ?1"),
                   {noteId});
    });
}

QCoro::Task<bool> SyncHousekeeping::isNoteTombstoned(QString noteId) {
    return _core->read([=](NoteStoreCore& core) {
        const auto rows =
            core.crdt().query(QStringLiteral("SELECT is_deleted FROM notes WHERE id = ?1"), {noteId});
        return !rows.empty() && rows.front().integer(QStringLiteral("is_deleted")) != 0;
    });
}

// --- Start-up, sign-out and the tombstone purge ---

QCoro::Task<> SyncHousekeeping::pruneDeadPendingNotes() {
    return _core->run([log = &_log](NoteStoreCore& core, SqlCrdt& store) {
        const QStringList dead = treesql::ids(store.query(kDeadPendingNotes, {store.nodeId()}));
        // One transaction per note, so a note that cannot go stays whole and the rest still go.
        for (const QString& id : dead) {
            try {
                store.transaction([&](CrdtExecutor& tx) { core.purgeNotes(tx, {id}); });
            } catch (const std::exception& error) {
                // Not the start-up's failure: the note is tried again at the next start.
                log->log(QStringLiteral("notes.prune-failed"),
                         QStringLiteral("%1 note %2").arg(errorTypeName(error), id));
            }
        }
    });
}

QCoro::Task<> SyncHousekeeping::ensureSeeded() {
    return _core->write([](NoteStoreCore& core, CrdtExecutor& tx) { core.seedIfEmpty(tx); });
}

QCoro::Task<> SyncHousekeeping::resetToDefaultState() {
    return _core->writeUnannounced(notetables::all(), [](NoteStoreCore& core, CrdtExecutor& tx) {
        // Straight on the connection: no tombstones, so nothing of the erased library is ever sent.
        for (const char* table :
             {"notes_fts", "note_versions", "note_blocks", "notes", "folders", "notebooks"}) {
            SqliteStatement::execute(core.crdt().db(),
                                     QStringLiteral("DELETE FROM %1").arg(QLatin1String(table)));
        }
        core.seedIfEmpty(tx);
    });
}

QCoro::Task<int> SyncHousekeeping::vacuumTombstones(std::optional<QDateTime> pushedThrough) {
    return _core->writeUnannounced(notetables::all(), [=](NoteStoreCore& core, CrdtExecutor&) {
        QDateTime cutoff =
            QDateTime::fromMSecsSinceEpoch(core.nowMs(), QTimeZone::utc()).addSecs(-kTombstoneAgeSeconds);
        if (pushedThrough && pushedThrough->isValid() && pushedThrough->toUTC() < cutoff) {
            cutoff = pushedThrough->toUTC();
        }
        // A clock text starts with its UTC time, so comparing it with the bare date selects the
        // clocks before midnight UTC at the start of that day.
        const QString cutoffText = cutoff.toUTC().toString(QStringLiteral("yyyy-MM-dd"));

        SqlCrdt& store = core.crdt();
        int total = 0;
        for (const QString& table : store.getTables()) {
            if (table == QLatin1String("notes")) {
                executeDirect(store,
                              QStringLiteral("DELETE FROM notes_fts WHERE rowid IN (SELECT rowid FROM notes "
                                             "WHERE is_deleted = 1 AND hlc < ?1)"),
                              {cutoffText});
            }
            const QString statement = QStringLiteral(
                                          "DELETE FROM \"%1\" WHERE rowid IN (SELECT rowid FROM \"%1\" "
                                          "WHERE is_deleted = 1 AND hlc < ?1 LIMIT %2)")
                                          .arg(table)
                                          .arg(kTombstonesPerStatement);
            int removed = 0;
            do {
                removed = executeDirect(store, statement, {cutoffText});
                total += removed;
            } while (removed == kTombstonesPerStatement);
        }
        return total;
    });
}

}  // namespace vellis
