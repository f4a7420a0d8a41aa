#include "features/notes/providers/NoteStoreProviders.h"

#include "base/framework/AppPaths.h"
#include "base/framework/DbRecoveryPromptProvider.h"
#include "base/framework/PreferencesStoreProvider.h"
#include "base/framework/RunDetached.h"
#include "core/data/database/DatabaseRecovery.h"
#include "core/data/database/KeyManager.h"
#include "core/data/database/NodeIdItem.h"
#include "features/notes/providers/NoteListProviders.h"
#include "features/notes/providers/NoteStoreHooks.h"
#include "features/notes/providers/OpenNoteStore.h"
#include "platform/secrets/KeychainSecretStore.h"

namespace vellis {
namespace {

QCoro::Task<std::shared_ptr<OpenNoteStore>> startNoteStore(Ref& ref) {
    // All three start before any is awaited, so the keychain reads overlap.
    auto pathRead = ref.watchFuture(dbPathProvider);
    auto keyRead = ref.watchFuture(dbKeyProvider);
    auto nodeIdRead = ref.watchFuture(nodeIdProvider);
    const auto hooks = ref.watch(noteStoreHooksProvider);
    const auto preferences = ref.watch(preferencesStoreProvider);
    const auto recoveryPrompt = ref.read(dbRecoveryPromptProvider);
    const QString path = co_await std::move(pathRead);
    const QString key = co_await std::move(keyRead);
    const QString nodeId = co_await std::move(nodeIdRead);

    auto store = std::make_shared<OpenNoteStore>();
    DatabaseRecovery::Opened opened = co_await DatabaseRecovery::openDbWithRecovery(key, nodeId, path);
    store->db = std::move(opened.db);
    VellisDatabase* db = store->db.get();
    // Closing waits for the jobs handed in before it, and leaves nothing running behind it; the
    // store object keeps the database alive until the last reader lets go of it.
    ref.onDispose([store] { store->db->closeNow(); });
    if (opened.setAside) recoveryPrompt->raise(*opened.setAside);

    // Views follow the store: every announced change drops the entries that read those tables,
    // and whatever shows them reads them again. List models follow the same feed.
    store->changes = std::make_unique<TableChanges>(*db);
    ProviderContainer* container = &ref.container();
    QObject::connect(store->changes.get(), &TableChanges::changed, container,
                     [container](const QSet<QString>& tables) { invalidateNoteReaders(*container, tables); });

    store->repositories = NoteRepositories(*db);
    SyncHousekeeping& housekeeping = *store->repositories.housekeeping;
    co_await housekeeping.ensureSeeded();
    co_await hooks->recoverPendingSourceAudio(*store->repositories.notes);
    co_await housekeeping.pruneDeadPendingNotes();
    if (!hooks->hasSyncAccount(*preferences)) {
        // The purge never fails and is not waited for; with an account it follows sync passes.
        runDetached([](std::shared_ptr<OpenNoteStore> open, std::shared_ptr<NoteStoreHooks> hooks,
                       std::shared_ptr<PreferencesStore> preferences) -> QCoro::Task<> {
            co_await hooks->vacuumTombstones(*open->repositories.housekeeping, *preferences);
        }(store, hooks, preferences));
    }
    co_return store;
}

// An entry of one of the store's classes: it shares the store's lifetime, database included.
template <class Part>
QCoro::Task<std::shared_ptr<Part>> storePart(Ref& ref, std::shared_ptr<Part> NoteRepositories::* part) {
    const auto store = co_await ref.watchFuture(noteStoreProvider);
    co_return std::shared_ptr<Part>(store, (store->repositories.*part).get());
}

}  // namespace

const Provider<SecretStore> secretStoreProvider{"secretStore",
                                                [](Ref&) { return std::make_shared<KeychainSecretStore>(); }};

const AsyncProvider<QString> dbPathProvider{
    "dbPath", [](Ref&) -> QCoro::Task<QString> { co_return appDataDir() + QStringLiteral("/vellis.db"); }};

const AsyncProvider<QString> dbKeyProvider{"dbKey", [](Ref& ref) -> QCoro::Task<QString> {
                                               const auto secrets = ref.watch(secretStoreProvider);
                                               co_return co_await KeyManager(*secrets).getOrCreateKey();
                                           }};

const AsyncProvider<QString> nodeIdProvider{"nodeId", [](Ref& ref) -> QCoro::Task<QString> {
                                                const auto secrets = ref.watch(secretStoreProvider);
                                                co_return co_await NodeIdItem::readOrCreate(*secrets);
                                            }};

const AsyncProvider<std::shared_ptr<OpenNoteStore>> noteStoreProvider{"noteStore", startNoteStore};

const AsyncProvider<std::shared_ptr<NoteRepository>> noteRepositoryProvider{
    "noteRepository", [](Ref& ref) { return storePart(ref, &NoteRepositories::notes); }};
const AsyncProvider<std::shared_ptr<NotebookRepository>> notebookRepositoryProvider{
    "notebookRepository", [](Ref& ref) { return storePart(ref, &NoteRepositories::notebooks); }};
const AsyncProvider<std::shared_ptr<TrashRepository>> trashRepositoryProvider{
    "trashRepository", [](Ref& ref) { return storePart(ref, &NoteRepositories::trash); }};
const AsyncProvider<std::shared_ptr<VersionRepository>> versionRepositoryProvider{
    "versionRepository", [](Ref& ref) { return storePart(ref, &NoteRepositories::versions); }};
const AsyncProvider<std::shared_ptr<NoteSearch>> noteSearchProvider{
    "noteSearch", [](Ref& ref) { return storePart(ref, &NoteRepositories::search); }};
const AsyncProvider<std::shared_ptr<SyncHousekeeping>> syncHousekeepingProvider{
    "syncHousekeeping", [](Ref& ref) { return storePart(ref, &NoteRepositories::housekeeping); }};

}  // namespace vellis
