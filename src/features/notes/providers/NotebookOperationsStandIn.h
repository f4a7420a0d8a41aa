#pragma once

#include "features/notes/providers/NotebookOperations.h"

namespace vellis {

class VellisDatabase;

// Stands in for the repository's notebook operations until it has them: seeding and the live
// notebook list and names work on the database through the replication layer, so a first start
// shows its "Notes" notebook; the folder and trash reads answer empty lists and the pending-note
// pruning and the tombstone purge do nothing.
class NotebookOperationsStandIn final : public NotebookOperations {
public:
    explicit NotebookOperationsStandIn(VellisDatabase& db) : _db(db) {}

    QCoro::Task<QList<Notebook>> getNotebooks(bool ascending, NoteSort sort) override;
    QCoro::Task<std::optional<QString>> getNotebookName(QString id) override;
    QCoro::Task<QList<Folder>> getFolders(QString) override { co_return {}; }
    QCoro::Task<QList<Note>> getTrash() override { co_return {}; }
    QCoro::Task<QList<Notebook>> getTrashedNotebooks() override { co_return {}; }
    QCoro::Task<QList<TrashedFolder>> getTrashedFolders() override { co_return {}; }
    QCoro::Task<> ensureSeeded() override;
    QCoro::Task<> pruneDeadPendingNotes() override { co_return; }
    QCoro::Task<int> maybeVacuumTombstones() override { co_return 0; }

private:
    VellisDatabase& _db;
};

}  // namespace vellis
