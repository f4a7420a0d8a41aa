/*
 * Drives a library screen through a provider container and checks where it navigates, what it
 * prompts for, what it stores and when its banner shows. Tests set preferences or override
 * providers before calling open(), which waits for notebook ids so that later steps act on a
 * filled list. The work behind the screen is asynchronous: an expected change is awaited with
 * waitUntil, while the absence of a navigation or a prompt is checked after twenty waits of 5 ms.
 * Page changes are compared as Destination values.
 */
#include "base/framework/InterfacePreferenceProviders.h"
#include "features/account/providers/SyncProviders.h"
#include "features/capture/downloads/ModelPromptController.h"
#include "features/capture/providers/ModelProviders.h"
#include "features/notes/library/LaunchShelf.h"
#include "features/notes/library/LibraryScreen.h"
#include "features/notes/library/SyncBanner.h"
#include "features/notes/manual/ManualEditBar.h"
#include "features/notes/providers/SortProviders.h"
#include "ui/widgets/ModalOverlay.h"

#include "../NotesUiFixture.h"

namespace vellis::testing {
namespace {

class LibraryScreenTest : public NotesUiFixture {
protected:
    // The window is passed as the screen's parent, so a test deletes a screen by hand just where
    // it must go before the window does. The wait uses EXPECT because ASSERT cannot stand in a
    // function that returns a value; on a timeout the screen is returned all the same.
    LibraryScreen* open() {
        auto* screen = new LibraryScreen(container, &window);
        screen->resize(400, 900);
        screen->show();
        EXPECT_TRUE(waitUntil([&] { return !screen->shownNotebookIds().isEmpty(); }));
        return screen;
    }
    // The models answer after a real wait, as the file checks do.
    void modelsInstalled(bool installed) {
        // Call this before open(), so that the new screen meets these answers on its first read.
        container.overrideWith(modelsAvailableProvider,
                               std::function<QCoro::Task<bool>(Ref&)>([installed](Ref&) -> QCoro::Task<bool> {
                                   co_await suspendFor(5);
                                   co_return installed;
                               }));
        // The count goes up before the suspension, so it records reads that started. The value is
        // 8589934592, and the ll suffix is needed because that shift does not fit a 32-bit int.
        container.overrideWith(deviceRamProvider, std::function<QCoro::Task<std::optional<qint64>>(Ref&)>(
                                                      [this](Ref&) -> QCoro::Task<std::optional<qint64>> {
                                                          ++ramReads;
                                                          co_await suspendFor(5);
                                                          co_return std::optional<qint64>(8ll << 30);
                                                      }));
    }
    // Counts overlays at any depth under the window, so an overlay of another kind would be
    // counted as a prompt too.
    int prompts() { return int(window.findChildren<ModalOverlay*>().size()); }
    std::shared_ptr<ManualEditController> edit() { return container.read(notebookManualEditProvider); }

    int ramReads = 0;
};

struct ShelfCase {
    LaunchShelf shelf;
    // The loop dereferences this without a check, so a case has to set it.
    std::optional<QString> last;  // "nb" stands for the live notebook
    // No value means that the library page stays where it is.
    std::optional<QString> opened;
};

TEST_F(LibraryScreenTest, TheLaunchShelfOpensALiveTargetOncePerRun) {
    const std::vector<ShelfCase> cases = {
        {LaunchShelf::lastUsed, QString("all"), QString("all")},
        {LaunchShelf::lastUsed, QString("nb"), QString("nb")},
        {LaunchShelf::lastUsed, QString("deleted-notebook"), std::nullopt},
        {LaunchShelf::allNotebooks, QString("all"), std::nullopt},
    };
    // The cases share one container and one router, so the state left by the previous case is
    // undone by hand: the tried flag is cleared and the router goes back to the library.
    for (const ShelfCase& shelf : cases) {
        ProviderContainer& c = container;
        c.read(launchShelfTriedProvider)->tried = false;  // a new run
        router()->go(LibraryScreenArgs{});
        const auto launch = c.read(launchPreferencesProvider);
        launch->setShelf(shelf.shelf);
        // The shelf and the last notebook have to be recorded before open(), because showing the
        // screen is what starts the launch attempt.
        launch->recordLastNotebook(shelf.last == QString("nb") ? notebook() : *shelf.last);
        LibraryScreen* screen = open();
        processEvents(20);
        for (int i = 0; i < 20; ++i) QTest::qWait(5);
        const std::optional<QString> expected =
            shelf.opened == QString("nb") ? std::optional<QString>(notebook()) : shelf.opened;
        // For "nb" the expected page carries the live notebook's id. For "deleted-notebook" the
        // stored id matches no notebook, so the library page has to remain.
        if (expected)
            EXPECT_EQ(page(), Destination(NotebookScreenArgs{*expected, std::nullopt}));
        else
            EXPECT_EQ(page(), Destination(LibraryScreenArgs{}));
        // A second library page of the same run never tries again.
        router()->go(LibraryScreenArgs{});
        // The tried flag is not cleared here. In the "all" case the first screen went to "all",
        // and this one has to stay on the library with the same preferences.
        LibraryScreen* second = open();
        for (int i = 0; i < 20; ++i) QTest::qWait(5);
        EXPECT_EQ(page(), Destination(LibraryScreenArgs{}));
        // Both screens are removed so that neither can react to the next case's preferences.
        delete second;
        delete screen;
    }
}

TEST_F(LibraryScreenTest, MissingModelsArePromptedOncePerInstallationAfterTheMemoryFigure) {
    modelsInstalled(false);
    open();
    ASSERT_TRUE(waitUntil([&] { return prompts() == 1; }));
    // The figure has been read by the time the prompt is up, and one prompt takes one read.
    EXPECT_EQ(ramReads, 1);
    EXPECT_TRUE(container.read(modelPromptShownProvider)->wasPrompted());
    // The first prompt is still open under the same window, so a second one would bring the count
    // to 2.
    open();
    for (int i = 0; i < 20; ++i) QTest::qWait(5);
    EXPECT_EQ(prompts(), 1);
}

TEST_F(LibraryScreenTest, InstalledModelsAreNeverPrompted) {
    modelsInstalled(true);
    open();
    for (int i = 0; i < 20; ++i) QTest::qWait(5);
    EXPECT_EQ(prompts(), 0);
    // The flag stands for a prompt that was shown, so a check that finds the models leaves it
    // unset.
    EXPECT_FALSE(container.read(modelPromptShownProvider)->wasPrompted());
}

TEST_F(LibraryScreenTest, NotebooksAreReorderedByHandAndDoneWritesTheirPositions) {
    const QString first = notebook();
    const QString work = runTask(notebookRepository().createNotebook("Work"));
    const QString home = runTask(notebookRepository().createNotebook("Home"));
    LibraryScreen* screen = open();
    ASSERT_TRUE(waitUntil([&] { return screen->shownNotebookIds().size() == 3; }));
    screen->pickSort(NoteSort::manual);  // manual is the notebooks' default: begins at once
    ASSERT_TRUE(edit()->state().active);
    // The edit starts from the order on screen, here the order of creation.
    EXPECT_EQ(edit()->state().ids, (QStringList{first, work, home}));
    EXPECT_NE(qobject_cast<ManualEditBar*>(screen->bottomBar()), nullptr);
    // Takes the notebook at index 2 to index 0: first, work, home becomes home, first, work.
    screen->dropNotebook(2, 0);
    EXPECT_EQ(screen->shownNotebookIds(), (QStringList{home, first, work}));
    // "All Notes" stays tappable; notebook rows do not open.
    screen->openRow(3);
    EXPECT_EQ(page(), Destination(LibraryScreenArgs{}));
    // Row numbers count the rows above the notebooks too: row 1 is "All Notes", so row 3 above was
    // a notebook.
    screen->openRow(1);
    EXPECT_EQ(page(), Destination(NotebookScreenArgs{"all", std::nullopt}));
    screen->confirmNotebookEdit();
    // Confirming is asynchronous and ends the edit last, so the repository is read once the edit
    // is no longer active.
    ASSERT_TRUE(waitUntil([&] { return !edit()->state().active; }));
    const QList<Notebook> stored = runTask(notebookRepository().getNotebooks(true, NoteSort::manual));
    ASSERT_EQ(stored.size(), 3);
    EXPECT_EQ(stored[0].id, home);
    // Positions are written with gaps: the first notebook gets 1000 and the third 3000.
    EXPECT_EQ(stored[0].position, 1000);
    EXPECT_EQ(stored[2].position, 3000);
    EXPECT_EQ(container.read(notebookSortProvider)->state(), (NoteSortOrder{NoteSort::manual, true}));
}

// A sync controller whose status the test sets.
class ScriptedSync : public SyncController {
public:
    // Starts from a copy of the current status, so fields other than the phase and the initial
    // flag keep their values.
    void show(SyncPhase phase, bool initial) {
        SyncStatus next = state();
        next.phase = phase;
        next.initial = initial;
        setState(next);
    }
};

TEST_F(LibraryScreenTest, TheSyncBannerShowsOnlyDuringTheFirstPass) {
    auto sync = std::make_shared<ScriptedSync>();
    // The override comes before open() so that the banner follows this controller. The cast is
    // needed because the provider deals in the base type.
    container.overrideWith(syncControllerProvider, std::static_pointer_cast<SyncController>(sync));
    LibraryScreen* screen = open();
    SyncBanner* banner = screen->syncBanner();
    EXPECT_FALSE(banner->isShowing());
    EXPECT_EQ(banner->height(), 0);
    sync->show(SyncPhase::syncing, true);
    EXPECT_TRUE(banner->isShowing());
    // isShowing() changes at once while the height follows over time, so the height is awaited.
    ASSERT_TRUE(waitUntil([&] { return banner->height() > 0; }));
    sync->show(SyncPhase::idle, false);
    ASSERT_TRUE(waitUntil([&] { return banner->height() == 0; }));
    // The phase is the same as in the first pass; the initial flag alone keeps the banner hidden.
    sync->show(SyncPhase::syncing, false);
    EXPECT_FALSE(banner->isShowing());
}

}  // namespace
}  // namespace vellis::testing
