#include "features/notes/providers/NoteStoreHooks.h"

#include "base/framework/AppPaths.h"
#include "base/framework/Clock.h"
#include "core/data/notes/TombstoneGc.h"
#include "core/sync/SyncStore.h"
#include "features/capture/providers/RepositoryPendingAudioNoteStore.h"

namespace vellis {

std::shared_ptr<NoteStoreHooks> NoteStoreHooks::standard() {
    auto hooks = std::make_shared<NoteStoreHooks>();
    hooks->vacuumTombstones = [](SyncHousekeeping& housekeeping, PreferencesStore& preferences) {
        return maybeVacuumTombstones(housekeeping, preferences, SystemClock::instance());
    };
    hooks->recoverPendingSourceAudio = [](NoteRepository& repository) {
        return recoverPendingRecordings(repository, appDataDir(), SystemClock::instance());
    };
    hooks->hasSyncAccount = [](PreferencesStore& store) { return SyncStore::hasAccount(store); };
    return hooks;
}

}  // namespace vellis
