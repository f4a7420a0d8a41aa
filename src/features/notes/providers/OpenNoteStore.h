#pragma once

#include "core/data/database/TableChanges.h"
#include "core/data/database/VellisDatabase.h"
#include "core/data/notes/NoteRepositories.h"

#include <memory>

namespace vellis {

// The note store as start-up leaves it: the open database, the store's classes over it, and the
// one feed of its table changes that every view follows. Members are destroyed in reverse order,
// the database last.
struct OpenNoteStore {
    std::unique_ptr<VellisDatabase> db;
    NoteRepositories repositories;
    std::unique_ptr<TableChanges> changes;
};

}  // namespace vellis
