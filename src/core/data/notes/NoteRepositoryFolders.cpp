#include "core/data/notes/FolderTree.h"
#include "core/data/notes/NoteRepository.h"
#include "core/data/notes/NoteTreeErrors.h"
#include "core/data/notes/NoteTreeTexts.h"
#include "core/data/notes/TreeSqlArgs.h"

namespace vellis {

QCoro::Task<QList<Folder>> NoteRepository::getFolders(QString notebookId) {
    return read([=, this] { return loadFolders(notebookId, false); });
}

QCoro::Task<QString> NoteRepository::createFolder(QString notebookId, QString name,
                                                  std::optional<QString> parentFolderId) {
    return write([=, this](CrdtExecutor& tx) { return insertFolder(tx, notebookId, name, parentFolderId); });
}

QCoro::Task<> NoteRepository::renameFolder(QString folderId, QString name) {
    return write([=](CrdtExecutor& tx) {
        tx.execute(QStringLiteral("UPDATE folders SET name = ?1 WHERE id = ?2"), {name, folderId});
    });
}

QCoro::Task<> NoteRepository::moveFolder(QString folderId, QString notebookId,
                                         std::optional<QString> parentFolderId) {
    return write([=, this](CrdtExecutor& tx) {
        const QStringList subtree = loadFolderSubtree(folderId, true);
        if (subtree.isEmpty()) return;
        // A parent inside the moved subtree would cut the subtree off from its notebook's tree.
        if (parentFolderId && subtree.contains(*parentFolderId)) {
            throw FolderMoveError(notetreetexts::kFolderIntoOwnSubtree);
        }
        treesql::executeInRuns(tx, QStringLiteral("UPDATE folders SET notebook_id = ?1 WHERE id IN (%1)"),
                               subtree, {notebookId});
        tx.execute(QStringLiteral("UPDATE folders SET parent_id = ?1 WHERE id = ?2"),
                   {treesql::textOrNull(parentFolderId), folderId});
        rehomeNotesInFolders(tx, subtree, notebookId);
    });
}

QCoro::Task<QString> NoteRepository::convertFolderToNotebook(QString folderId) {
    return write([=, this](CrdtExecutor& tx) -> QString {
        const std::optional<Folder> folder = loadLiveFolder(folderId);
        if (!folder) return QString();
        const QString notebookId = insertNotebook(tx, folder->name);
        const QStringList subtree = foldertree::subtreeIds(loadFolders(folder->notebookId, true), folderId);

        QStringList below = subtree;
        below.removeAll(folderId);
        treesql::executeInRuns(tx, QStringLiteral("UPDATE folders SET notebook_id = ?1 WHERE id IN (%1)"),
                               below, {notebookId});
        tx.execute(
            QStringLiteral("UPDATE folders SET parent_id = NULL WHERE parent_id = ?1 AND is_deleted = 0"),
            {folderId});
        rehomeNotesInFolders(tx, subtree, notebookId);
        tx.execute(QStringLiteral("UPDATE notes SET folder_id = NULL WHERE folder_id = ?1"), {folderId});
        tx.execute(QStringLiteral("DELETE FROM folders WHERE id = ?1"), {folderId});
        return notebookId;
    });
}

QCoro::Task<> NoteRepository::trashFolder(QString folderId) {
    return write([=, this](CrdtExecutor& tx) {
        const std::optional<Folder> folder = loadLiveFolder(folderId);
        if (!folder) return;
        // Sub-folders already in the trash keep their own time and are not walked into.
        setFoldersDeletedAt(tx, foldertree::subtreeIds(loadFolders(folder->notebookId, false), folderId),
                            nowMs());
    });
}

QCoro::Task<> NoteRepository::restoreFolder(QString folderId) {
    return write([=, this](CrdtExecutor& tx) {
        setFoldersDeletedAt(tx, loadFolderSubtree(folderId, true), std::nullopt);
    });
}

QCoro::Task<> NoteRepository::deleteFolderPermanently(QString folderId) {
    return write([=, this](CrdtExecutor& tx) {
        const QStringList subtree = loadFolderSubtree(folderId, true);
        if (subtree.isEmpty()) return;
        purgeNotes(
            tx, treesql::queryIdsInRuns(
                    crdt(), QStringLiteral("SELECT id FROM notes WHERE is_deleted = 0 AND folder_id IN (%1)"),
                    subtree));
        treesql::executeInRuns(tx, QStringLiteral("DELETE FROM folders WHERE id IN (%1)"), subtree);
    });
}

}  // namespace vellis
