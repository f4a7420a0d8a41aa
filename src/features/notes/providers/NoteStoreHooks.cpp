#include "features/notes/providers/NoteStoreHooks.h"

#include "features/notes/providers/NotebookOperationsStandIn.h"

namespace vellis {

std::shared_ptr<NoteStoreHooks> NoteStoreHooks::standard() {
    auto hooks = std::make_shared<NoteStoreHooks>();
    hooks->notebookOperations = [](VellisDatabase& db,
                                   NoteRepository&) -> std::shared_ptr<NotebookOperations> {
        return std::make_shared<NotebookOperationsStandIn>(db);
    };
    hooks->recoverPendingSourceAudio = [](NoteRepository&) -> QCoro::Task<> { co_return; };
    hooks->hasSyncAccount = [](PreferencesStore& store) -> QCoro::Task<bool> {
        co_return (co_await store.read(QStringLiteral("vellis_sync_account"))).has_value();
    };
    return hooks;
}

}  // namespace vellis
