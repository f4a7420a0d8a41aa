#include "core/data/notes/NotebookRepository.h"

#include "core/data/notes/FolderTree.h"
#include "core/data/notes/NoteRows.h"
#include "core/data/notes/NoteStoreCore.h"
#include "core/data/notes/NoteTreeErrors.h"
#include "core/data/notes/NoteTreeTexts.h"
#include "core/data/notes/TreeSqlArgs.h"

#include <QHash>

namespace vellis {

namespace {

using treesql::textOrNull;

QString notebookOrderBy(NoteSort sort, bool ascending) {
    // A notebook without listed notes has no modified key and sorts where the database puts NULL.
    static const noterows::SortKeys keys{
        QStringLiteral("created_at"),
        QStringLiteral("(SELECT MAX(COALESCE(notes.updated_at, notes.created_at)) FROM notes "
                       "WHERE notes.notebook_id = notebooks.id AND ") +
            noterows::kInLiveFolder + QLatin1Char(')'),
        QStringLiteral("name COLLATE NOCASE"), QStringLiteral("position")};
    return noterows::orderByTerm(sort, ascending, keys);
}

}  // namespace

NotebookRepository::NotebookRepository(std::shared_ptr<NoteStoreCore> core) : _core(std::move(core)) {}

QCoro::Task<QList<Notebook>> NotebookRepository::getNotebooks(bool ascending, NoteSort sort) {
    return _core->read([=](NoteStoreCore& core) {
        return core.loadNotebooks(noterows::kListedNotebooks, notebookOrderBy(sort, ascending), true);
    });
}

QCoro::Task<std::optional<QString>> NotebookRepository::getNotebookName(QString notebookId) {
    return _core->read([=](NoteStoreCore& core) { return core.loadNotebookName(notebookId); });
}

QCoro::Task<QString> NotebookRepository::createNotebook(QString name) {
    return _core->write([=](NoteStoreCore& core, CrdtExecutor& tx) { return core.insertNotebook(tx, name); });
}

QCoro::Task<> NotebookRepository::renameNotebook(QString notebookId, QString name) {
    return _core->write([=](NoteStoreCore&, CrdtExecutor& tx) {
        tx.execute(QStringLiteral("UPDATE notebooks SET name = ?1 WHERE id = ?2"), {name, notebookId});
    });
}

QCoro::Task<> NotebookRepository::setNotebookOrder(QStringList notebookIds) {
    return _core->write([=](NoteStoreCore&, CrdtExecutor& tx) {
        for (qsizetype i = 0; i < notebookIds.size(); ++i) {
            tx.execute(QStringLiteral("UPDATE notebooks SET position = ?1 WHERE id = ?2"),
                       {noterows::kPositionStep * double(i + 1), notebookIds.at(i)});
        }
    });
}

QCoro::Task<QString> NotebookRepository::duplicateNotebook(QString notebookId) {
    return _core->write([=](NoteStoreCore& core, CrdtExecutor& tx) {
        const std::optional<QString> name = core.loadNotebookName(notebookId);
        if (!name) return notebookId;
        const QString copyId = core.insertNotebook(tx, *name + notetreetexts::kDuplicateSuffix);

        const QList<Folder> folders = core.loadFolders(notebookId, false);
        QHash<QString, QString> copiedFolder;
        for (const Folder& folder : folders) {
            copiedFolder.insert(folder.id, treesql::newId());
        }
        // A folder that was not copied (in the trash, or gone) leaves its notes at the top level.
        const auto copyOf = [&](const std::optional<QString>& folderId) -> std::optional<QString> {
            if (!folderId || !copiedFolder.contains(*folderId)) return std::nullopt;
            return copiedFolder.value(*folderId);
        };
        for (const Folder& folder : folders) {
            tx.execute(QStringLiteral("INSERT INTO folders (id, notebook_id, parent_id, name, position) "
                                      "VALUES (?1, ?2, ?3, ?4, ?5)"),
                       {copiedFolder.value(folder.id), copyId, textOrNull(copyOf(folder.parentId)),
                        folder.name, core.loadNextPosition(QStringLiteral("folders"))});
        }

        double position = core.loadNextPosition(QStringLiteral("notes"));
        const QList<Note> listed =
            core.loadNoteList(QStringLiteral("notes.notebook_id = ?1 AND ") + noterows::kInLiveFolder,
                              {notebookId}, noterows::noteOrderBy(NoteSort::dateCreated, false));
        for (const Note& entry : listed) {
            const std::optional<Note> note = core.loadNote(entry.id);
            if (!note) continue;
            NewNoteOptions options;
            options.summary = note->summary;
            options.rawTranscript = note->rawTranscript;
            options.captureStats = note->captureStats;
            options.position = position;
            core.insertNote(tx, copyId, copyOf(note->folderId), note->title, note->style, note->blocks,
                            options);
            position += noterows::kPositionStep;
        }
        return copyId;
    });
}

QCoro::Task<> NotebookRepository::moveNotebookIntoFolder(QString notebookId, QString targetNotebookId,
                                                         std::optional<QString> parentFolderId) {
    return _core->write([=](NoteStoreCore& core, CrdtExecutor& tx) {
        // The notebook's own folders would end up under a folder of itself, and the notebook with
        // all of them in the trash.
        if (notebookId == targetNotebookId) throw FolderMoveError(notetreetexts::kNotebookIntoItself);
        const std::optional<QString> name = core.loadNotebookName(notebookId);
        if (!name) return;

        const QString wrapper = core.insertFolder(tx, targetNotebookId, *name, parentFolderId);
        for (const Folder& folder : core.loadFolders(notebookId, true)) {
            if (folder.parentId) {
                tx.execute(QStringLiteral("UPDATE folders SET notebook_id = ?1 WHERE id = ?2"),
                           {targetNotebookId, folder.id});
            } else {
                tx.execute(
                    QStringLiteral("UPDATE folders SET notebook_id = ?1, parent_id = ?2 WHERE id = ?3"),
                    {targetNotebookId, wrapper, folder.id});
            }
        }
        tx.execute(QStringLiteral("UPDATE notes SET notebook_id = ?1, folder_id = ?2 "
                                  "WHERE notebook_id = ?3 AND folder_id IS NULL"),
                   {targetNotebookId, wrapper, notebookId});
        tx.execute(QStringLiteral("UPDATE notes SET notebook_id = ?1 WHERE notebook_id = ?2"),
                   {targetNotebookId, notebookId});
        tx.execute(QStringLiteral("UPDATE notebooks SET deleted_at = ?1 WHERE id = ?2"),
                   {core.nowMs(), notebookId});
    });
}

QCoro::Task<QList<Folder>> NotebookRepository::getFolders(QString notebookId) {
    return _core->read([=](NoteStoreCore& core) { return core.loadFolders(notebookId, false); });
}

QCoro::Task<QString> NotebookRepository::createFolder(QString notebookId, QString name,
                                                      std::optional<QString> parentFolderId) {
    return _core->write([=](NoteStoreCore& core, CrdtExecutor& tx) {
        return core.insertFolder(tx, notebookId, name, parentFolderId);
    });
}

QCoro::Task<> NotebookRepository::renameFolder(QString folderId, QString name) {
    return _core->write([=](NoteStoreCore&, CrdtExecutor& tx) {
        tx.execute(QStringLiteral("UPDATE folders SET name = ?1 WHERE id = ?2"), {name, folderId});
    });
}

QCoro::Task<> NotebookRepository::moveFolder(QString folderId, QString notebookId,
                                             std::optional<QString> parentFolderId) {
    return _core->write([=](NoteStoreCore& core, CrdtExecutor& tx) {
        const QStringList subtree = core.loadFolderSubtree(folderId, true);
        if (subtree.isEmpty()) return;
        // A parent inside the moved subtree would cut the subtree off from its notebook's tree.
        if (parentFolderId && subtree.contains(*parentFolderId)) {
            throw FolderMoveError(notetreetexts::kFolderIntoOwnSubtree);
        }
        treesql::executeInRuns(tx, QStringLiteral("UPDATE folders SET notebook_id = ?1 WHERE id IN (%1)"),
                               subtree, {notebookId});
        tx.execute(QStringLiteral("UPDATE folders SET parent_id = ?1 WHERE id = ?2"),
                   {treesql::textOrNull(parentFolderId), folderId});
        core.rehomeNotesInFolders(tx, subtree, notebookId);
    });
}

QCoro::Task<QString> NotebookRepository::convertFolderToNotebook(QString folderId) {
    return _core->write([=](NoteStoreCore& core, CrdtExecutor& tx) -> QString {
        const std::optional<Folder> folder = core.loadLiveFolder(folderId);
        if (!folder) return QString();
        const QString notebookId = core.insertNotebook(tx, folder->name);
        const QStringList subtree =
            foldertree::subtreeIds(core.loadFolders(folder->notebookId, true), folderId);

        QStringList below = subtree;
        below.removeAll(folderId);
        treesql::executeInRuns(tx, QStringLiteral("UPDATE folders SET notebook_id = ?1 WHERE id IN (%1)"),
                               below, {notebookId});
        tx.execute(
            QStringLiteral("UPDATE folders SET parent_id = NULL WHERE parent_id = ?1 AND is_deleted = 0"),
            {folderId});
        core.rehomeNotesInFolders(tx, subtree, notebookId);
        tx.execute(QStringLiteral("UPDATE notes SET folder_id = NULL WHERE folder_id = ?1"), {folderId});
        tx.execute(QStringLiteral("DELETE FROM folders WHERE id = ?1"), {folderId});
        return notebookId;
    });
}

}  // namespace vellis
