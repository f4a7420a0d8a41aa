#include "base/sqlite/SqliteStatement.h"
#include "core/data/database/NoteTables.h"
#include "core/data/notes/FolderTree.h"
#include "core/data/notes/IdRuns.h"
#include "core/data/notes/NoteRepository.h"
#include "core/data/notes/NoteRows.h"
#include "core/data/notes/TreeSqlArgs.h"

#include <QSet>
#include <QTimeZone>

namespace vellis {

namespace {

constexpr qint64 kTombstoneAgeSeconds = 30 * 24 * 60 * 60;
constexpr int kTombstonesPerStatement = 5000;

// A statement straight on the connection, outside replication; answers the rows it changed.
int executeDirect(SqlCrdt& crdt, const QString& sql, const std::vector<SqlValue>& args) {
    SqliteStatement::execute(crdt.db(), sql, args);
    return sqlite3_changes(crdt.db());
}

void appendNew(QStringList& list, QSet<QString>& seen, const QStringList& ids) {
    for (const QString& id : ids) {
        if (!seen.contains(id)) {
            seen.insert(id);
            list << id;
        }
    }
}

}  // namespace

QCoro::Task<> NoteRepository::trashNote(QString noteId) {
    return write([=, this](CrdtExecutor& tx) {
        tx.execute(QStringLiteral("UPDATE notes SET deleted_at = ?1 WHERE id = ?2"), {nowMs(), noteId});
    });
}

QCoro::Task<> NoteRepository::restoreNote(QString noteId) {
    return write([=](CrdtExecutor& tx) {
        tx.execute(QStringLiteral("UPDATE notes SET deleted_at = NULL WHERE id = ?1"), {noteId});
    });
}

QCoro::Task<> NoteRepository::deleteNote(QString noteId) {
    return write([=, this](CrdtExecutor& tx) { purgeNotes(tx, {noteId}); });
}

QCoro::Task<QList<Note>> NoteRepository::getTrash() {
    return read([this] {
        return loadNoteList(QStringLiteral("notes.is_deleted = 0 AND notes.deleted_at IS NOT NULL"), {},
                            QStringLiteral("deleted_at DESC"));
    });
}

QCoro::Task<QList<TrashedFolder>> NoteRepository::getTrashedFolders() {
    return read([this] {
        const auto rows = crdt().query(
            QStringLiteral("SELECT id FROM folders WHERE is_deleted = 0 AND deleted_at IS NOT NULL "
                           "AND notebook_id NOT IN (SELECT id FROM notebooks WHERE is_deleted = 0 AND "
                           "deleted_at IS NOT NULL) "
                           "AND (parent_id IS NULL OR parent_id NOT IN "
                           "(SELECT id FROM folders WHERE is_deleted = 0 AND deleted_at IS NOT NULL)) "
                           "ORDER BY deleted_at DESC"));
        QList<TrashedFolder> trashed;
        for (const QString& id : treesql::ids(rows)) {
            const std::optional<Folder> folder = loadLiveFolder(id);
            if (!folder) continue;
            int count = 0;
            forEachIdRun(foldertree::subtreeIds(loadFolders(folder->notebookId, true), id),
                         [&](const QStringList& run) {
                             count +=
                                 int(crdt()
                                         .query(QStringLiteral("SELECT COUNT(*) AS count FROM notes WHERE "
                                                               "is_deleted = 0 AND deleted_at IS NULL "
                                                               "AND folder_id IN (%1)")
                                                    .arg(numberedPlaceholders(1, int(run.size()))),
                                                std::vector<SqlValue>(run.begin(), run.end()))
                                         .front()
                                         .integer(QStringLiteral("count")));
                         });
            trashed.append(TrashedFolder{*folder, count});
        }
        return trashed;
    });
}

QCoro::Task<> NoteRepository::emptyTrash() {
    return write([this](CrdtExecutor& tx) {
        const QStringList notebooks = treesql::ids(crdt().query(
            QStringLiteral("SELECT id FROM notebooks WHERE is_deleted = 0 AND deleted_at IS NOT NULL")));

        // Every folder below a trashed folder, or below a folder of a trashed notebook, goes with
        // it, in the trash itself or not (restored on its own, or moved or created there since), so
        // no folder or note is left under a parent that no longer exists. The walk follows parent
        // links across notebooks: after edits on two devices a sub-folder can sit in another
        // notebook than its parent.
        const QStringList removedRoots = treesql::ids(crdt().query(QStringLiteral(
            "SELECT id FROM folders WHERE is_deleted = 0 AND (deleted_at IS NOT NULL OR notebook_id IN "
            "(SELECT id FROM notebooks WHERE is_deleted = 0 AND deleted_at IS NOT NULL))")));
        const QStringList folders = foldertree::subtreesIds(loadAllLiveFolders(), removedRoots);

        QStringList notes;
        QSet<QString> seenNotes;
        appendNew(notes, seenNotes,
                  treesql::ids(crdt().query(QStringLiteral(
                      "SELECT id FROM notes WHERE is_deleted = 0 AND deleted_at IS NOT NULL"))));
        appendNew(
            notes, seenNotes,
            treesql::queryIdsInRuns(
                crdt(), QStringLiteral("SELECT id FROM notes WHERE is_deleted = 0 AND notebook_id IN (%1)"),
                notebooks));
        appendNew(
            notes, seenNotes,
            treesql::queryIdsInRuns(
                crdt(), QStringLiteral("SELECT id FROM notes WHERE is_deleted = 0 AND folder_id IN (%1)"),
                folders));

        purgeNotes(tx, notes);
        treesql::executeInRuns(tx, QStringLiteral("DELETE FROM folders WHERE id IN (%1)"), folders);
        treesql::executeInRuns(tx, QStringLiteral("DELETE FROM folders WHERE notebook_id IN (%1)"),
                               notebooks);
        treesql::executeInRuns(tx, QStringLiteral("DELETE FROM notebooks WHERE id IN (%1)"), notebooks);
    });
}

QCoro::Task<int> NoteRepository::vacuumTombstones(std::optional<QDateTime> pushedThrough) {
    return writeUnannounced(notetables::all(), [=, this](CrdtExecutor&) {
        QDateTime cutoff =
            QDateTime::fromMSecsSinceEpoch(nowMs(), QTimeZone::utc()).addSecs(-kTombstoneAgeSeconds);
        if (pushedThrough && pushedThrough->isValid() && pushedThrough->toUTC() < cutoff) {
            cutoff = pushedThrough->toUTC();
        }
        // A clock text starts with its UTC time, so comparing it with the bare date selects the
        // clocks before midnight UTC at the start of that day.
        const QString cutoffText = cutoff.toUTC().toString(QStringLiteral("yyyy-MM-dd"));

        SqlCrdt& store = crdt();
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
