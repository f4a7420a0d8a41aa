#pragma once

#include "core/data/database/VellisDatabase.h"
#include "core/data/notes/NoteRepository.h"

#include <memory>

namespace vellis {

// The note store as start-up leaves it: the open database and the repository over it. Members are
// destroyed in reverse order, the database last.
struct OpenNoteStore {
    std::unique_ptr<VellisDatabase> db;
    std::unique_ptr<NoteRepository> repository;
};

}  // namespace vellis
