#include "ManualClock.h"
#include "TestNoteStore.h"
#include "TestSupport.h"
#include "base/framework/DbRecoveryPromptProvider.h"
#include "base/framework/PreferencesStoreProvider.h"
#include "core/data/notes/NoteRepository.h"
#include "core/data/notes/NotebookRepository.h"
#include "core/data/notes/SyncHousekeeping.h"
#include "core/data/notes/VersionRepository.h"
#include "doubles/InMemorySecretStore.h"
#include "features/notes/providers/NoteListProviders.h"
#include "features/notes/providers/NoteStoreHooks.h"
#include "features/notes/providers/NoteStoreProviders.h"
#include "features/notes/providers/OpenNoteStore.h"
#include "features/notes/providers/SortProviders.h"

#include <QDir>
#include <QFile>
#include <QSettings>

#include <gtest/gtest.h>

#include <map>

using namespace vellis;
using vellis::testing::runTask;
using vellis::testing::TempFolder;

namespace {

class NoteStoreProvidersTest : public ::testing::Test {
protected:
    std::unique_ptr<ProviderContainer> freshContainer() {
        auto container = std::make_unique<ProviderContainer>();
        auto hooks = NoteStoreHooks::standard();
        // Counts the purges the start-up starts, over the standard purge.
        hooks->vacuumTombstones = [this, standard = hooks->vacuumTombstones](SyncHousekeeping& housekeeping,
                                                                             PreferencesStore& preferences) {
            ++purges;
            return standard(housekeeping, preferences);
        };
        store.install(*container, hooks);
        return container;
    }

    QList<Notebook> notebooks(ProviderContainer& container) {
        return runTask(container.future(notebooksProvider));
    }

    vellis::testing::TestNoteStore store;
    TempFolder& folder = store.folder;
    const QString& dbPath = store.dbPath;
    std::shared_ptr<InMemorySecretStore>& secrets = store.secrets;
    std::shared_ptr<PreferencesStore>& preferences = store.preferences;
    int purges = 0;
};

// Re-reads whatever a view shows as soon as the container drops it, as a view does, and counts
// how often each entry was read again.
class Views : public QObject {
public:
    explicit Views(ProviderContainer& container) : _container(container) {
        connect(&container, &ProviderContainer::entryReplaced, this, [this](const QString& name) {
            if (!_reread.contains(name)) return;
            ++reloads[name];
            _reread[name]();
        });
    }

    template <class T>
    void watch(const AsyncProvider<T>& provider) {
        _reread[provider.name] = [this, &provider] { _container.read(provider); };
        _reread[provider.name]();
    }
    template <class T>
    void watch(const ProviderFamily<AsyncEntry<T>, QString>& family, const QString& key) {
        const QString name = QString::fromUtf8(family.name) + '(' + key + ')';
        _reread[name] = [this, &family, key] { _container.read(family, key); };
        _reread[name]();
    }

    std::map<QString, int> reloads;

private:
    ProviderContainer& _container;
    std::map<QString, std::function<void()>> _reread;
};

template <class T>
T settled(ProviderContainer& container, const ProviderFamily<AsyncEntry<T>, QString>& family,
          const QString& key) {
    return runTask(container.future(family, key));
}

}  // namespace

TEST_F(NoteStoreProvidersTest, AFirstStartMakesTheKeysAndOneNotesNotebookAndASecondStartReusesThem) {
    {
        auto container = freshContainer();
        const auto list = notebooks(*container);
        ASSERT_EQ(list.size(), 1);
        EXPECT_EQ(list.front().name, "Notes");
        EXPECT_TRUE(QFile::exists(dbPath));
        EXPECT_TRUE(secrets->contains("vellis_db_key_v1"));
        EXPECT_TRUE(secrets->contains("vellis_node_id"));
        container->close();
        vellis::testing::processEvents();
    }
    auto container = freshContainer();
    const auto list = notebooks(*container);
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list.front().name, "Notes");
    EXPECT_FALSE(container->read(dbRecoveryPromptProvider)->state().raised);
}

TEST_F(NoteStoreProvidersTest, TheDailyPurgeStartsOnlyWithoutAStoredSyncAccount) {
    for (const bool accountStored : {false, true}) {
        purges = 0;
        QSettings settings(folder.file("preferences.ini"), QSettings::IniFormat);
        if (accountStored)
            settings.setValue("vellis_sync_account", "someone@example.com");
        else
            settings.remove("vellis_sync_account");
        settings.sync();

        auto container = freshContainer();
        runTask(container->future(noteRepositoryProvider));
        EXPECT_EQ(purges, accountStored ? 0 : 1) << "account stored: " << accountStored;
        container->close();
        vellis::testing::processEvents();
    }
}

TEST_F(NoteStoreProvidersTest, AnUnreadableDatabaseIsSetAsideAndTheRecoveryGateIsRaised) {
    QDir().mkpath(folder.file("data"));
    QFile file(dbPath);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(4096, 'x'));
    file.close();

    auto container = freshContainer();
    ASSERT_EQ(notebooks(*container).size(), 1);
    EXPECT_EQ(container->read(dbRecoveryPromptProvider)->state(),
              (DbRecoveryPrompt{true, LibrarySetAsideCause::wrongKey}));
    EXPECT_EQ(QDir(folder.file("data")).entryList({"vellis.db.unreadable-*"}).size(), 1);
}

// One flipped byte in page 1 of a library opened with its own key: the gate says the file is
// damaged, not that the key does not fit.
TEST_F(NoteStoreProvidersTest, ALibraryDamagedInItsFirstPageRaisesTheGateAsDamaged) {
    {
        auto container = freshContainer();
        ASSERT_EQ(notebooks(*container).size(), 1);
        container->close();
        vellis::testing::processEvents();
    }
    QByteArray bytes = vellis::testing::readFileBytes(dbPath);
    bytes[200] = char(bytes[200] ^ 0x01);
    vellis::testing::writeFileBytes(dbPath, bytes);

    auto container = freshContainer();
    ASSERT_EQ(notebooks(*container).size(), 1);
    EXPECT_EQ(container->read(dbRecoveryPromptProvider)->state(),
              (DbRecoveryPrompt{true, LibrarySetAsideCause::damaged}));
    const QStringList setAside = QDir(folder.file("data")).entryList({"vellis.db.unreadable-*"});
    ASSERT_EQ(setAside.size(), 1);
    EXPECT_EQ(vellis::testing::readFileBytes(folder.file("data/" + setAside.front())), bytes);
}

TEST_F(NoteStoreProvidersTest, AKeychainErrorFailsTheRepositoryAndEveryEntryWaitingForIt) {
    secrets->setFailure("keychain locked");
    auto container = freshContainer();
    EXPECT_THROW(runTask(container->future(noteRepositoryProvider)), std::exception);
    EXPECT_THROW(notebooks(*container), std::exception);
    EXPECT_THROW(settled(*container, notebookNotesProvider, QString("all")), std::exception);
}

TEST_F(NoteStoreProvidersTest, AWriteReloadsOnceEveryWatchedEntryThatReadsItsTablesAndNoOther) {
    auto container = freshContainer();
    const auto repository = runTask(container->future(noteRepositoryProvider));
    const auto notebookRepository = runTask(container->future(notebookRepositoryProvider));
    const auto versionRepository = runTask(container->future(versionRepositoryProvider));
    const auto housekeeping = runTask(container->future(syncHousekeepingProvider));
    const QString notebookId = notebooks(*container).front().id;
    const QString noteId =
        runTask(repository->createNote(notebookId, std::nullopt, "Groceries", NoteStyle::outline,
                                       {NoteBlock{{}, NoteBlockType::paragraph, "milk"}}));
    vellis::testing::processEvents();  // the start-up's and the note's announcements

    Views views(*container);
    views.watch(notebooksProvider);
    views.watch(allNotesCountProvider);
    views.watch(trashProvider);
    views.watch(trashedNotebooksProvider);
    views.watch(trashedFoldersProvider);
    views.watch(notebookNotesProvider, QString("all"));
    views.watch(notebookNotesProvider, notebookId);
    views.watch(notebookNameProvider, notebookId);
    views.watch(foldersProvider, notebookId);
    views.watch(searchProvider, QString("milk"));
    views.watch(noteProvider, noteId);
    views.watch(noteVersionsProvider, noteId);

    const QStringList noteLists{"notebooks",      "allNotesCount",      "trashedNotebooks",
                                "trashedFolders", "notebookNotes(all)", "notebookNotes(" + notebookId + ")",
                                "search(milk)"};
    const QStringList everything =
        noteLists + QStringList{"trash", "notebookName(" + notebookId + ")", "folders(" + notebookId + ")",
                                "note(" + noteId + ")", "noteVersions(" + noteId + ")"};
    struct Case {
        const char* write;
        std::function<void()> run;
        QStringList reloaded;
    };
    const std::vector<Case> cases = {
        {"edit a note's blocks",
         [&] {
             NoteUpdate update;
             update.blocks = QList<NoteBlock>{NoteBlock{{}, NoteBlockType::paragraph, "milk and eggs"}};
             runTask(repository->updateNote(noteId, update));
         },
         noteLists + QStringList{"trash", "note(" + noteId + ")"}},
        {"rename the notebook", [&] { runTask(notebookRepository->renameNotebook(notebookId, "Home")); },
         noteLists + QStringList{"notebookName(" + notebookId + ")"}},
        {"add a folder", [&] { runTask(notebookRepository->createFolder(notebookId, "Errands")); },
         noteLists + QStringList{"folders(" + notebookId + ")"}},
        {"keep a version",
         [&] { runTask(versionRepository->snapshotNote(noteId)); },
         {"noteVersions(" + noteId + ")"}},
        {"rewrite full-text rows (views only)",
         [&] { runTask(housekeeping->rebuildFtsForNotes({noteId})); },
         {"search(milk)"}},
        {"purge tombstones (views only)", [&] { runTask(housekeeping->vacuumTombstones()); }, everything},
    };
    for (const Case& c : cases) {
        views.reloads.clear();
        c.run();
        vellis::testing::processEvents();
        std::map<QString, int> expected;
        for (const QString& name : c.reloaded) expected[name] = 1;
        EXPECT_EQ(views.reloads, expected) << c.write;
    }
    EXPECT_EQ(settled(*container, notebookNameProvider, notebookId), "Home");
    EXPECT_EQ(settled(*container, foldersProvider, notebookId).size(), 1);
    EXPECT_EQ(settled(*container, noteVersionsProvider, noteId).size(), 1);
    EXPECT_TRUE(container->contains(noteRepositoryProvider));  // the store itself stays
}

TEST_F(NoteStoreProvidersTest, ChoosingAnotherSortReloadsTheWatchedNoteListsWithoutARefresh) {
    auto container = freshContainer();
    const auto repository = runTask(container->future(noteRepositoryProvider));
    const QString notebookId = notebooks(*container).front().id;
    for (const char* title : {"Banana", "Apple"})
        runTask(repository->createNote(notebookId, std::nullopt, title, NoteStyle::outline, {}));

    Views views(*container);
    views.watch(notebookNotesProvider, QString("all"));
    views.watch(notebooksProvider);
    EXPECT_EQ(settled(*container, notebookNotesProvider, QString("all")).size(), 2);
    vellis::testing::processEvents();  // the notes' own announcements
    views.reloads.clear();

    container->read(noteSortProvider)->select(NoteSort::title);
    EXPECT_EQ(views.reloads[QString("notebookNotes(all)")], 1);
    EXPECT_EQ(views.reloads[QString("notebooks")], 0);
    EXPECT_EQ(settled(*container, notebookNotesProvider, QString("all")).front().title, "Apple");
    container->read(noteSortProvider)->select(NoteSort::title);  // descending now
    EXPECT_EQ(settled(*container, notebookNotesProvider, QString("all")).front().title, "Banana");
}

TEST_F(NoteStoreProvidersTest, NamesAndEmptySearchesAnswerWithoutTheDatabaseWhereTheyCan) {
    secrets->setFailure("keychain locked");  // any read of the store would fail
    auto container = freshContainer();
    EXPECT_EQ(settled(*container, notebookNameProvider, QString("all")), "All Notes");
    EXPECT_TRUE(settled(*container, searchProvider, QString("  \t ")).isEmpty());

    secrets->clearFailure();
    auto working = freshContainer();
    EXPECT_EQ(settled(*working, notebookNameProvider, QString("no-such-notebook")), "Notebook");
}

// Disposing the store ends its database there and then: no close is left waiting for an event
// loop that may never run again.
TEST_F(NoteStoreProvidersTest, ClosingTheContainerClosesTheDatabaseBeforeItReturns) {
    auto container = freshContainer();
    const auto store = runTask(container->future(noteStoreProvider));
    ASSERT_TRUE(store->db->isOpen());
    container->close();
    EXPECT_FALSE(store->db->isOpen());
    // The purge that started with the store meets the closed database and ends.
    vellis::testing::processEvents();
}
