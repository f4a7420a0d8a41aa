#pragma once

#include "base/framework/PreferencesStore.h"
#include "base/framework/ProviderContainer.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>

namespace vellis {

class NoteRepository;
class SyncHousekeeping;

// What the note store's start-up asks of other parts of the program, kept as hooks so tests can
// count or replace them:
// - vacuumTombstones: the at-most-daily tombstone purge, started without waiting;
// - recoverPendingSourceAudio: capture's recovery of raw audio left by recordings cut short in
//   the application's pending folder;
// - hasSyncAccount: whether a sync account is bound to this device (the sync store's answer).
struct NoteStoreHooks {
    std::function<QCoro::Task<int>(SyncHousekeeping&, PreferencesStore&)> vacuumTombstones;
    std::function<QCoro::Task<>(NoteRepository&)> recoverPendingSourceAudio;
    std::function<bool(PreferencesStore&)> hasSyncAccount;

    static std::shared_ptr<NoteStoreHooks> standard();
};

inline const Provider<NoteStoreHooks> noteStoreHooksProvider{"noteStoreHooks",
                                                             [](Ref&) { return NoteStoreHooks::standard(); }};

}  // namespace vellis
