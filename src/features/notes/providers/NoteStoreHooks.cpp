#include "features/notes/providers/NoteStoreHooks.h"

#include "core/app/AppPaths.h"
#include "core/app/Clock.h"
#include "features/capture/providers/RepositoryPendingAudioNoteStore.h"
#include "features/notes/providers/NotebookOperationsStandIn.h"

namespace vellis {

std::shared_ptr<NoteStoreHooks> NoteStoreHooks::standard() {
    auto hooks = std::make_shared<NoteStoreHooks>();
    hooks->notebookOperations = [](VellisDatabase& db,
                                   NoteRepository&) -> std::shared_ptr<NotebookOperations> {
        return std::make_shared<NotebookOperationsStandIn>(db);
    };
    hooks->recoverPendingSourceAudio = [](NoteRepository& repository) {
        return recoverPendingRecordings(repository, appDataDir(), SystemClock::instance());
    };
    hooks->hasSyncAccount = [](PreferencesStore& store) -> QCoro::Task<bool> {
        co_return (co_await store.read(QStringLiteral("vellis_sync_account"))).has_value();
    };
    return hooks;
}

}  // namespace vellis
