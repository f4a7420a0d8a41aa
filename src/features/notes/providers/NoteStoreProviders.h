#pragma once

#include "base/framework/ProviderContainer.h"
#include "platform/secrets/SecretStore.h"

#include <QString>

#include <memory>

namespace vellis {

class NoteRepository;
class NoteSearch;
class NotebookRepository;
class SyncHousekeeping;
class TrashRepository;
class VersionRepository;
struct OpenNoteStore;

// The keychain. Tests override it with an in-memory store.
extern const Provider<SecretStore> secretStoreProvider;

// appDataDir + "/vellis.db".
extern const AsyncProvider<QString> dbPathProvider;
// The database key from the keychain, made on first use.
extern const AsyncProvider<QString> dbKeyProvider;
// This device's node id from the keychain, made on first use.
extern const AsyncProvider<QString> nodeIdProvider;

// The note store's start-up: path, key and node id fetched together; the database opened,
// upgraded or, when unreadable, set aside and made afresh (the recovery gate is raised then);
// seeded with "Notes"; pending raw audio recovered; dead pending notes dropped; and, without a
// stored sync account, the daily tombstone purge started. From then on the store's table changes
// invalidate the entries that read those tables (invalidateNoteReaders). Disposing it closes the
// database.
extern const AsyncProvider<std::shared_ptr<OpenNoteStore>> noteStoreProvider;
// The classes of the started note store, one entry each, sharing the store's lifetime. A reader
// includes the header of the class it uses.
extern const AsyncProvider<std::shared_ptr<NoteRepository>> noteRepositoryProvider;
extern const AsyncProvider<std::shared_ptr<NotebookRepository>> notebookRepositoryProvider;
extern const AsyncProvider<std::shared_ptr<TrashRepository>> trashRepositoryProvider;
extern const AsyncProvider<std::shared_ptr<VersionRepository>> versionRepositoryProvider;
extern const AsyncProvider<std::shared_ptr<NoteSearch>> noteSearchProvider;
extern const AsyncProvider<std::shared_ptr<SyncHousekeeping>> syncHousekeepingProvider;

}  // namespace vellis
