#pragma once

#include "core/data/model/Folder.h"
#include "core/data/model/Note.h"
#include "core/data/model/NoteSort.h"
#include "core/data/model/Notebook.h"

#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>
#include <utility>

namespace vellis {

struct TrashedFolder {
    Folder folder;
    int noteCount = 0;
    bool operator==(const TrashedFolder&) const = default;
};

// The notebook, folder, trash and housekeeping operations the note entries and the start-up
// sequence call. The note repository does not offer them yet; until it does, this seam keeps the
// entries and the start-up sequence in their final shape, and the repository's own operations
// take the place of the stand-in behind it.
class NotebookOperations {
public:
    virtual ~NotebookOperations() = default;

    virtual QCoro::Task<QList<Notebook>> getNotebooks(bool ascending, NoteSort sort) = 0;
    virtual QCoro::Task<std::optional<QString>> getNotebookName(QString id) = 0;
    virtual QCoro::Task<QList<Folder>> getFolders(QString notebookId) = 0;
    virtual QCoro::Task<QList<Note>> getTrash() = 0;
    virtual QCoro::Task<QList<Notebook>> getTrashedNotebooks() = 0;
    virtual QCoro::Task<QList<TrashedFolder>> getTrashedFolders() = 0;

    // Creates the notebook "Notes" when no notebook is live and outside the trash.
    virtual QCoro::Task<> ensureSeeded() = 0;
    virtual QCoro::Task<> pruneDeadPendingNotes() = 0;
    // The at-most-daily purge of old tombstones; never fails, answers how many rows went.
    virtual QCoro::Task<int> maybeVacuumTombstones() = 0;
};

}  // namespace vellis
