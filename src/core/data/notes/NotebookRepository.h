#pragma once

#include "core/data/model/Folder.h"
#include "core/data/model/NoteSort.h"
#include "core/data/model/Notebook.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

namespace vellis {

class NoteStoreCore;

// The tree of notebooks and folders: reading it, naming, ordering, copying and moving its parts.
// Sending them to the trash and deleting them is TrashRepository's.
//
// Runs on the note store's one database worker like every class of the store (see
// NoteRepository): one job per operation, one transaction per write, database errors reach the
// caller, a missing notebook or folder changes nothing.
class NotebookRepository {
public:
    // Made by NoteRepositories, over the store's shared core.
    explicit NotebookRepository(std::shared_ptr<NoteStoreCore> core);

    // The live notebooks outside the trash, each with the count of its listed notes.
    QCoro::Task<QList<Notebook>> getNotebooks(bool ascending = true, NoteSort sort = NoteSort::manual);
    // The name of the live notebook, in the trash or not.
    QCoro::Task<std::optional<QString>> getNotebookName(QString notebookId);
    // Answers the new notebook's id.
    QCoro::Task<QString> createNotebook(QString name);
    QCoro::Task<> renameNotebook(QString notebookId, QString name);
    // Positions 1000, 2000, … in list order.
    QCoro::Task<> setNotebookOrder(QStringList notebookIds);
    // Answers the copy's id, or the given id when there is no such notebook.
    QCoro::Task<QString> duplicateNotebook(QString notebookId);
    // The notebook becomes a folder of the target (under parentFolderId, or at its top level) and
    // the emptied notebook goes to the trash. Throws FolderMoveError when the target is the
    // notebook itself.
    QCoro::Task<> moveNotebookIntoFolder(QString notebookId, QString targetNotebookId,
                                         std::optional<QString> parentFolderId);

    // The notebook's live folders outside the trash, by position.
    QCoro::Task<QList<Folder>> getFolders(QString notebookId);
    // Answers the new folder's id. No parent: the notebook's top level.
    QCoro::Task<QString> createFolder(QString notebookId, QString name,
                                      std::optional<QString> parentFolderId = std::nullopt);
    QCoro::Task<> renameFolder(QString folderId, QString name);
    // Moves the folder with everything below it to the notebook, under the parent (none: the top
    // level). Throws FolderMoveError when the parent is the folder itself or lies below it.
    QCoro::Task<> moveFolder(QString folderId, QString notebookId, std::optional<QString> parentFolderId);
    // Answers the new notebook's id, or the empty text when there is no such folder.
    QCoro::Task<QString> convertFolderToNotebook(QString folderId);

private:
    std::shared_ptr<NoteStoreCore> _core;
};

}  // namespace vellis
