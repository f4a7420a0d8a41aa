#include "core/data/notes/NoteRepository.h"
#include "core/data/notes/NoteRows.h"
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

QCoro::Task<QList<Notebook>> NoteRepository::getNotebooks(bool ascending, NoteSort sort) {
    return read([=, this] {
        return loadNotebooks(noterows::kListedNotebooks, notebookOrderBy(sort, ascending), true);
    });
}

QCoro::Task<QList<Notebook>> NoteRepository::getTrashedNotebooks() {
    return read([this] {
        return loadNotebooks(QStringLiteral("is_deleted = 0 AND deleted_at IS NOT NULL"),
                             QStringLiteral("deleted_at DESC"), false);
    });
}

QCoro::Task<std::optional<QString>> NoteRepository::getNotebookName(QString notebookId) {
    return read([=, this] { return loadNotebookName(notebookId); });
}

QCoro::Task<QString> NoteRepository::createNotebook(QString name) {
    return write([=, this](CrdtExecutor& tx) { return insertNotebook(tx, name); });
}

QCoro::Task<> NoteRepository::renameNotebook(QString notebookId, QString name) {
    return write([=](CrdtExecutor& tx) {
        tx.execute(QStringLiteral("UPDATE notebooks SET name = ?1 WHERE id = ?2"), {name, notebookId});
    });
}

QCoro::Task<> NoteRepository::trashNotebook(QString notebookId) {
    return write([=, this](CrdtExecutor& tx) {
        tx.execute(QStringLiteral("UPDATE notebooks SET deleted_at = ?1 WHERE id = ?2"),
                   {nowMs(), notebookId});
    });
}

QCoro::Task<> NoteRepository::restoreNotebook(QString notebookId) {
    return write([=](CrdtExecutor& tx) {
        tx.execute(QStringLiteral("UPDATE notebooks SET deleted_at = NULL WHERE id = ?1"), {notebookId});
    });
}

QCoro::Task<> NoteRepository::deleteNotebook(QString notebookId) {
    return write([=, this](CrdtExecutor& tx) { deleteNotebookRows(tx, notebookId); });
}

QCoro::Task<> NoteRepository::setNotebookOrder(QStringList notebookIds) {
    return write([=](CrdtExecutor& tx) {
        for (qsizetype i = 0; i < notebookIds.size(); ++i) {
            tx.execute(QStringLiteral("UPDATE notebooks SET position = ?1 WHERE id = ?2"),
                       {noterows::kPositionStep * double(i + 1), notebookIds.at(i)});
        }
    });
}

QCoro::Task<QString> NoteRepository::duplicateNotebook(QString notebookId) {
    return write([=, this](CrdtExecutor& tx) {
        const std::optional<QString> name = loadNotebookName(notebookId);
        if (!name) return notebookId;
        const QString copyId = insertNotebook(tx, *name + notetreetexts::kDuplicateSuffix);

        const QList<Folder> folders = loadFolders(notebookId, false);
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
                        folder.name, loadNextPosition(QStringLiteral("folders"))});
        }

        double position = loadNextPosition(QStringLiteral("notes"));
        const QList<Note> listed =
            loadNoteList(QStringLiteral("notes.notebook_id = ?1 AND ") + noterows::kInLiveFolder,
                         {notebookId}, noterows::noteOrderBy(NoteSort::dateCreated, false));
        for (const Note& entry : listed) {
            const std::optional<Note> note = loadNote(entry.id);
            if (!note) continue;
            NewNoteOptions options;
            options.summary = note->summary;
            options.rawTranscript = note->rawTranscript;
            options.captureStats = note->captureStats;
            options.position = position;
            insertNote(tx, copyId, copyOf(note->folderId), note->title, note->style, note->blocks, options);
            position += noterows::kPositionStep;
        }
        return copyId;
    });
}

QCoro::Task<> NoteRepository::moveNotebookIntoFolder(QString notebookId, QString targetNotebookId,
                                                     std::optional<QString> parentFolderId) {
    return write([=, this](CrdtExecutor& tx) {
        // The notebook's own folders would end up under a folder of itself, and the notebook with
        // all of them in the trash.
        if (notebookId == targetNotebookId) throw FolderMoveError(notetreetexts::kNotebookIntoItself);
        const std::optional<QString> name = loadNotebookName(notebookId);
        if (!name) return;

        const QString wrapper = insertFolder(tx, targetNotebookId, *name, parentFolderId);
        for (const Folder& folder : loadFolders(notebookId, true)) {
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
                   {nowMs(), notebookId});
    });
}

}  // namespace vellis
