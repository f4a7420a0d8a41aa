#pragma once

#include "base/framework/Clock.h"
#include "base/framework/EventLog.h"
#include "core/data/notes/NoteRepository.h"
#include "core/data/notes/NoteSearch.h"
#include "core/data/notes/NotebookRepository.h"
#include "core/data/notes/SyncHousekeeping.h"
#include "core/data/notes/TrashRepository.h"
#include "core/data/notes/VersionRepository.h"

#include <memory>

namespace vellis {

class VellisDatabase;

// The note store's classes over one open database, sharing its building blocks and its one
// worker, so the jobs of all of them run one at a time in the order they were handed in. The
// database must outlive them.
struct NoteRepositories {
    NoteRepositories() = default;
    explicit NoteRepositories(VellisDatabase& database, const Clock& clock = SystemClock::instance(),
                              EventLog& log = EventLog::shared());

    std::shared_ptr<NoteRepository> notes;
    std::shared_ptr<NotebookRepository> notebooks;
    std::shared_ptr<TrashRepository> trash;
    std::shared_ptr<VersionRepository> versions;
    std::shared_ptr<NoteSearch> search;
    std::shared_ptr<SyncHousekeeping> housekeeping;
};

}  // namespace vellis
