#include "core/data/notes/NoteRepositories.h"

#include "core/data/notes/NoteStoreCore.h"

namespace vellis {

NoteRepositories::NoteRepositories(VellisDatabase& database, const Clock& clock, EventLog& log) {
    const auto core = std::make_shared<NoteStoreCore>(database, clock);
    notes = std::make_shared<NoteRepository>(core);
    notebooks = std::make_shared<NotebookRepository>(core);
    trash = std::make_shared<TrashRepository>(core);
    versions = std::make_shared<VersionRepository>(core);
    search = std::make_shared<NoteSearch>(core);
    housekeeping = std::make_shared<SyncHousekeeping>(core, log);
}

}  // namespace vellis
