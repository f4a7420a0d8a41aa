#pragma once

#include "core/app/PreferencesStore.h"
#include "core/app/ProviderContainer.h"
#include "features/notes/providers/NotebookOperations.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>

namespace vellis {

class NoteRepository;
class VellisDatabase;

// What the note store's start-up asks of other subsystems, each replaced by the real operation
// when its subsystem lands:
// - notebookOperations: the repository's notebook operations (a stand-in until it has them);
// - recoverPendingSourceAudio: capture's recovery of raw audio left by recordings cut short in
//   the application's pending folder;
// - hasSyncAccount: whether a sync account is bound to this device, the key
//   "vellis_sync_account" being stored.
struct NoteStoreHooks {
    std::function<std::shared_ptr<NotebookOperations>(VellisDatabase&, NoteRepository&)> notebookOperations;
    std::function<QCoro::Task<>(NoteRepository&)> recoverPendingSourceAudio;
    std::function<QCoro::Task<bool>(PreferencesStore&)> hasSyncAccount;

    static std::shared_ptr<NoteStoreHooks> standard();
};

inline const Provider<NoteStoreHooks> noteStoreHooksProvider{"noteStoreHooks",
                                                             [](Ref&) { return NoteStoreHooks::standard(); }};

}  // namespace vellis
