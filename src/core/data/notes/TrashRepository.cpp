/*
 * Moves notes, folders and notebooks into and out of the trash by setting or clearing deleted_at,
 * and removes them for good through purges and DELETE statements. The two marks are separate: a
 * row with deleted_at set and is_deleted = 0 lies in the trash, while is_deleted marks a
 * tombstone. Writes and listings are jobs handed to the shared core. Folder jobs first turn the
 * folder tree into a list of ids and then act on that list, so the ids must be gathered before the
 * rows go.
 */
#include "core/data/notes/TrashRepository.h"

#include "core/data/notes/FolderTree.h"
#include "core/data/notes/IdRuns.h"
#include "core/data/notes/NoteRows.h"
#include "core/data/notes/NoteStoreCore.h"
#include "core/data/notes/TreeSqlArgs.h"

#include <QSet>

namespace vellis {

namespace {

// Appends the ids not met before, keeping the order of first appearance. The caller passes the
// same seen set with the same list each time: [a, b] followed by [b, c] gives [a, b, c].
void appendNew(QStringList& list, QSet<QString>& seen, const QStringList& ids) {
    for (const QString& id : ids) {
        if (!seen.contains(id)) {
            seen.insert(id);
            list << id;
        }
    }
}

}  // namespace

TrashRepository::TrashRepository(std::shared_ptr<NoteStoreCore> core) : _core(std::move(core)) {}

QCoro::Task<> TrashRepository::trashNote(QString noteId) {
    // The id is captured by value because the job may run after this function has returned, when a
    // reference to the parameter would dangle. Trashing a note again renews its time, since the
    // statement does not look at the old one.
    return _core->write([=](NoteStoreCore& core, CrdtExecutor& tx) {
        tx.execute(QStringLiteral("UPDATE notes SET deleted_at = ?1 WHERE id = ?2"), {core.nowMs(), noteId});
    });
}

QCoro::Task<> TrashRepository::restoreNote(QString noteId) {
    return _core->write([=](NoteStoreCore&, CrdtExecutor& tx) {
        tx.execute(QStringLiteral("UPDATE notes SET deleted_at = NULL WHERE id = ?1"), {noteId});
    });
}

QCoro::Task<> TrashRepository::deleteNote(QString noteId) {
    return _core->write([=](NoteStoreCore& core, CrdtExecutor& tx) { core.purgeNotes(tx, {noteId}); });
}

QCoro::Task<> TrashRepository::trashFolder(QString folderId) {
    return _core->write([=](NoteStoreCore& core, CrdtExecutor& tx) {
        const std::optional<Folder> folder = core.loadLiveFolder(folderId);
        // The folder row is needed for its notebook id, which limits the walk to the folders of
        // that notebook.
        if (!folder) return;
        // Sub-folders already in the trash keep their own time and are not walked into.
        core.setFoldersDeletedAt(
            tx, foldertree::subtreeIds(core.loadFolders(folder->notebookId, false), folderId), core.nowMs());
    });
}

QCoro::Task<> TrashRepository::restoreFolder(QString folderId) {
    return _core->write([=](NoteStoreCore& core, CrdtExecutor& tx) {
        // Trashed folders are loaded too, or the walk would miss the very rows to restore. A
        // sub-folder trashed earlier on its own therefore comes back with the rest; notes keep
        // their own deleted_at.
        core.setFoldersDeletedAt(tx, core.loadFolderSubtree(folderId, true), std::nullopt);
    });
}

QCoro::Task<> TrashRepository::deleteFolderPermanently(QString folderId) {
    return _core->write([=](NoteStoreCore& core, CrdtExecutor& tx) {
        const QStringList subtree = core.loadFolderSubtree(folderId, true);
        if (subtree.isEmpty()) return;
        // Only is_deleted is tested, so notes trashed on their own go as well as those still
        // visible. They are purged before their folders, all in the same job, so no note is left
        // pointing at a deleted folder.
        core.purgeNotes(
            tx,
            treesql::queryIdsInRuns(
                core.crdt(),
                QStringLiteral("SELECT id FROM notes WHERE is_deleted = 0 AND folder_id IN (%1)"), subtree));
        treesql::executeInRuns(tx, QStringLiteral("DELETE FROM folders WHERE id IN (%1)"), subtree);
    });
}

QCoro::Task<> TrashRepository::trashNotebook(QString notebookId) {
    return _core->write([=](NoteStoreCore& core, CrdtExecutor& tx) {
        tx.execute(QStringLiteral("UPDATE notebooks SET deleted_at = ?1 WHERE id = ?2"),
                   {core.nowMs(), notebookId});
    });
}

QCoro::Task<> TrashRepository::restoreNotebook(QString notebookId) {
    return _core->write([=](NoteStoreCore&, CrdtExecutor& tx) {
        tx.execute(QStringLiteral("UPDATE notebooks SET deleted_at = NULL WHERE id = ?1"), {notebookId});
    });
}

QCoro::Task<> TrashRepository::deleteNotebook(QString notebookId) {
    return _core->write(
        [=](NoteStoreCore& core, CrdtExecutor& tx) { core.deleteNotebookRows(tx, notebookId); });
}

QCoro::Task<QList<Note>> TrashRepository::getTrash() {
    return _core->read([](NoteStoreCore& core) {
        // A note hidden only because its notebook or folder is in the trash has no deleted_at of
        // its own and is not listed.
        return core.loadNoteList(QStringLiteral("notes.is_deleted = 0 AND notes.deleted_at IS NOT NULL"), {},
                                 QStringLiteral("deleted_at DESC"));
    });
}

QCoro::Task<QList<Notebook>> TrashRepository::getTrashedNotebooks() {
    return _core->read([](NoteStoreCore& core) {
        return core.loadNotebooks(QStringLiteral("is_deleted = 0 AND deleted_at IS NOT NULL"),
                                  QStringLiteral("deleted_at DESC"), false);
    });
}

QCoro::Task<QList<TrashedFolder>> TrashRepository::getTrashedFolders() {
    return _core->read([](NoteStoreCore& core) {
        // With folder A and its sub-folder B both trashed, only A is listed; B gets its own entry
        // when its parent is outside the trash. The NULL test on parent_id is needed because NULL
        // NOT IN a non-empty list is NULL in SQL, which would drop every trashed root folder.
        const auto rows = core.crdt().query(
            QStringLiteral("SELECT id FROM folders WHERE is_deleted = 0 AND deleted_at IS NOT NULL "
                           "AND notebook_id NOT IN (SELECT id FROM notebooks WHERE is_deleted = 0 AND "
                           "deleted_at IS NOT NULL) "
                           "AND (parent_id IS NULL OR parent_id NOT IN "
                           "(SELECT id FROM folders WHERE is_deleted = 0 AND deleted_at IS NOT NULL)) "
                           "ORDER BY deleted_at DESC"));
        QList<TrashedFolder> trashed;
        for (const QString& id : treesql::ids(rows)) {
            const std::optional<Folder> folder = core.loadLiveFolder(id);
            if (!folder) continue;
            int count = 0;
            // Trashed folders are included in the walk because the listed folder is one itself.
            // The ids are bound in runs of 400 and the counts added up: 900 folders take three
            // queries, of 400, 400 and 100 ids. COUNT without GROUP BY answers exactly one row, so
            // front() is valid.
            forEachIdRun(foldertree::subtreeIds(core.loadFolders(folder->notebookId, true), id),
                         [&](const QStringList& run) {
                             count +=
                                 int(core.crdt()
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

QCoro::Task<> TrashRepository::emptyTrash() {
    return _core->write([](NoteStoreCore& core, CrdtExecutor& tx) {
        SqlCrdt& crdt = core.crdt();
        // All ids are collected before the first delete, because the later queries find folders
        // and notes through rows that are about to go.
        const QStringList notebooks = treesql::ids(crdt.query(
            QStringLiteral("SELECT id FROM notebooks WHERE is_deleted = 0 AND deleted_at IS NOT NULL")));

        // Every folder below a trashed folder, or below a folder of a trashed notebook, goes with
        // it, in the trash itself or not (restored on its own, or moved or created there since), so
        // no folder or note is left under a parent that no longer exists. The walk follows parent
        // links across notebooks: after edits on two devices a sub-folder can sit in another
        // notebook than its parent.
        const QStringList removedRoots = treesql::ids(crdt.query(QStringLiteral(
            "SELECT id FROM folders WHERE is_deleted = 0 AND (deleted_at IS NOT NULL OR notebook_id IN "
            "(SELECT id FROM notebooks WHERE is_deleted = 0 AND deleted_at IS NOT NULL))")));
        const QStringList folders = foldertree::subtreesIds(core.loadAllLiveFolders(), removedRoots);

        // Notes come from three sources: trashed themselves, in a trashed notebook, or in a doomed
        // folder. The last catches a visible note whose folder goes although its own notebook
        // stays. A trashed note in a folder of a trashed notebook matches all three and is still
        // purged once.
        QStringList notes;
        QSet<QString> seenNotes;
        appendNew(notes, seenNotes,
                  treesql::ids(crdt.query(QStringLiteral(
                      "SELECT id FROM notes WHERE is_deleted = 0 AND deleted_at IS NOT NULL"))));
        appendNew(
            notes, seenNotes,
            treesql::queryIdsInRuns(
                crdt, QStringLiteral("SELECT id FROM notes WHERE is_deleted = 0 AND notebook_id IN (%1)"),
                notebooks));
        appendNew(notes, seenNotes,
                  treesql::queryIdsInRuns(
                      crdt, QStringLiteral("SELECT id FROM notes WHERE is_deleted = 0 AND folder_id IN (%1)"),
                      folders));

        // Contents go before their containers: notes, then folders, then notebooks.
        core.purgeNotes(tx, notes);
        treesql::executeInRuns(tx, QStringLiteral("DELETE FROM folders WHERE id IN (%1)"), folders);
        treesql::executeInRuns(tx, QStringLiteral("DELETE FROM folders WHERE notebook_id IN (%1)"),
                               notebooks);
        treesql::executeInRuns(tx, QStringLiteral("DELETE FROM notebooks WHERE id IN (%1)"), notebooks);
    });
}

}  // namespace vellis
