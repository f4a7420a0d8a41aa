#pragma once

#include "base/framework/PreferencesStoreProvider.h"
#include "base/framework/ProviderContainer.h"
#include "doubles/InMemorySecretStore.h"
#include "features/notes/providers/NoteStoreHooks.h"
#include "features/notes/providers/NoteStoreProviders.h"

#include "TestSupport.h"

#include <memory>

namespace vellis::testing {

// A real SQLCipher note store in a temp folder, its key and node id in an in-memory keychain and
// its preferences in a file of its own: installed into a container, the container's note store
// starts over these instead of the program's own.
class TestNoteStore {
public:
    void install(ProviderContainer& container,
                 std::shared_ptr<NoteStoreHooks> hooks = NoteStoreHooks::standard()) const {
        container.overrideWith(secretStoreProvider, std::static_pointer_cast<SecretStore>(secrets));
        container.overrideWith(preferencesStoreProvider, preferences);
        container.overrideWith(dbPathProvider,
                               std::function<QCoro::Task<QString>(Ref&)>(
                                   [path = dbPath](Ref&) -> QCoro::Task<QString> { co_return path; }));
        container.overrideWith(noteStoreHooksProvider, std::move(hooks));
    }

    TempFolder folder;
    QString dbPath = folder.file("data/vellis.db");
    std::shared_ptr<InMemorySecretStore> secrets = std::make_shared<InMemorySecretStore>();
    std::shared_ptr<PreferencesStore> preferences =
        std::make_shared<PreferencesStore>(folder.file("preferences.ini"));
};

}  // namespace vellis::testing
