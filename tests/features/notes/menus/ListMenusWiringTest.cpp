/*
 * Checks that a notebook screen's row menu and header menu open, and that deleting a folder runs
 * the callback given for leaving its screen. The tests call the screen's own entry points in place
 * of mouse input and then look at the overlay on top. Menus open and close asynchronously, so
 * their appearance and disappearance are awaited.
 */
#include "features/notes/menus/MenuTexts.h"
#include "features/notes/menus/NoteMenus.h"
#include "features/notes/notebook/NotebookScreen.h"
#include "features/notes/reading/HeaderButton.h"

#include "../MenusFixture.h"

namespace vellis {
namespace {

using testing::runTask;

class ListMenusWiringTest : public testing::MenusFixture {
public:
    // The result of the wait is not asserted, so a test that depends on rows checks shownRows()
    // itself.
    NotebookScreen* open(const QString& id, std::optional<QString> folder = std::nullopt) {
        auto* screen = new NotebookScreen(container, id, std::move(folder), &window);
        screen->resize(400, 900);
        screen->show();
        waitUntil([&] { return !screen->shownRows().isEmpty(); });
        return screen;
    }
};

TEST_F(ListMenusWiringTest, ANoteRowsMenuIsRefusedWhileCaptureWritesItAndOpensOtherwise) {
    const QString id = createNote("Plan");
    NotebookScreen* screen = open(notebook());
    ASSERT_EQ(screen->shownRows().size(), 1);
    capture->writing(id);
    // The sole note is opened as row 1, so this number is not an index into shownRows().
    screen->openRowMenu(1, QPoint(100, 100));
    EXPECT_TRUE(toasted(menutexts::stillBeingCreated));
    EXPECT_EQ(topOverlay(), nullptr);
    // The row and the point stay the same for the second call; just the capture state differs.
    capture->writing(std::nullopt);
    screen->openRowMenu(1, QPoint(100, 100));
    ASSERT_TRUE(waitUntil([&] { return topOverlay() != nullptr; }));
    dismissTop();
}

TEST_F(ListMenusWiringTest, TheHeaderMenuOfAFolderLevelOpensAndTheFoldersDeleteLeavesItsScreen) {
    const QString folder = runTask(notebookRepository().createFolder(notebook(), "Q3"));
    router()->push(NotebookScreenArgs{notebook(), std::nullopt});
    router()->push(NotebookScreenArgs{notebook(), folder});
    NotebookScreen* screen = open(notebook(), folder);
    screen->openLevelMenu();
    ASSERT_TRUE(waitUntil([&] { return topOverlay() != nullptr; }));
    dismissTop();
    // Waits for the dismissed menu to be gone before the next action starts.
    ASSERT_TRUE(waitUntil([&] { return settled(); }));
    // The folder's own actions, as the header menu runs them.
    const Folder shown = runTask(notebookRepository().getFolders(notebook())).front();
    // Counts runs of the leave callback, which the delete action has to call once.
    int left = 0;
    answers = {true};
    // The action is found by its label, so the order of the menu's items does not matter here.
    for (const SheetMenuItem& item : folderMenuItems(screen, container, shown, [&] { ++left; }))
        if (item.label == menutexts::deleteFolder) item.onTap();
    ASSERT_TRUE(waitUntil([&] { return left == 1; }));
    EXPECT_TRUE(runTask(notebookRepository().getFolders(notebook())).isEmpty());
}

}  // namespace
}  // namespace vellis
