#include "features/notes/menus/MoveSheet.h"
#include "features/notes/menus/MoveSheetTexts.h"
#include "features/notes/menus/MoveSheetView.h"
#include "ui/widgets/DialogFrame.h"

#include "../MenusFixture.h"

#include <stdexcept>

namespace vellis {
namespace {

using testing::runTask;

class MoveSheetTest : public testing::MenusFixture {
public:
    MoveSheetView* sheet() {
        ModalOverlay* overlay = topOverlay();
        return overlay ? overlay->findChild<MoveSheetView*>() : nullptr;
    }
    // Waits for the picker to show `count` rows.
    MoveSheetView* shownWith(int count) {
        waitUntil([&] { return sheet() && sheet()->rowLabels().size() == count; });
        return sheet();
    }
    Notebook notebookNamed(const QString& name) {
        for (const Notebook& notebook : runTask(notebookRepository().getNotebooks()))
            if (notebook.name == name) return notebook;
        return {};
    }
};

TEST_F(MoveSheetTest, ANoteMovesIntoAFolderOfAnotherNotebook) {
    const QString work = runTask(notebookRepository().createNotebook("Work"));
    const QString top = runTask(notebookRepository().createFolder(work, "Q3"));
    runTask(notebookRepository().createFolder(work, "Inner", top));
    const QString id = createNote("Plan");
    std::optional<std::optional<bool>> result;
    runDetached([](MoveSheetTest* test, Note note, std::optional<std::optional<bool>>* out) -> QCoro::Task<> {
        *out = co_await showMoveSheet(nullptr, test->container, note);
    }(this, note(id), &result));
    MoveSheetView* view = shownWith(2);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->headerText(), movetexts::moveToNotebook);
    EXPECT_EQ(view->rowLabels(), (QStringList{"Notes", "Work"}));

    // The note's own place carries the dot.
    view->openNotebook(notebookNamed("Notes"));
    ASSERT_TRUE(waitUntil([&] { return view->rowLabels().size() == 1; }));
    EXPECT_TRUE(view->isMarked("Notes (root)"));
    view->back();
    view->openNotebook(notebookNamed("Work"));
    ASSERT_TRUE(waitUntil([&] { return view->rowLabels() == QStringList{"Work (root)", "Q3"}; }));
    EXPECT_EQ(view->headerText(), "WORK");
    EXPECT_FALSE(view->isMarked("Work (root)"));
    view->choose(top);
    view->choose(std::nullopt);  // a second tap while the move runs does nothing
    EXPECT_TRUE(view->isBusy());
    ASSERT_TRUE(waitUntil([&] { return result.has_value(); }));
    EXPECT_EQ(*result, std::optional<bool>(true));
    EXPECT_TRUE(toasted(movetexts::noteMoved));
    EXPECT_EQ(note(id).notebookId, work);
    EXPECT_EQ(note(id).folderId, top);
}

TEST_F(MoveSheetTest, AFolderIsNeverOfferedItsOwnSubtree) {
    const QString nb = notebook();
    const QString a = runTask(notebookRepository().createFolder(nb, "A"));
    const QString b = runTask(notebookRepository().createFolder(nb, "B"));
    runTask(notebookRepository().createFolder(nb, "A1", a));
    runTask(notebookRepository().createFolder(nb, "B1", b));
    const Folder folderA = runTask(notebookRepository().getFolders(nb)).front();
    std::optional<bool> moved;
    runDetached([](MoveSheetTest* test, Folder folder, std::optional<bool>* out) -> QCoro::Task<> {
        *out = co_await showFolderMoveSheet(nullptr, test->container, folder);
    }(this, folderA, &moved));
    MoveSheetView* view = shownWith(2);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->headerText(), movetexts::moveFolder);
    EXPECT_EQ(view->rowLabels(), (QStringList{movetexts::newNotebook, "Notes"}));
    view->openNotebook(notebookNamed("Notes"));
    ASSERT_TRUE(waitUntil([&] { return view->rowLabels() == QStringList{"Notes (root)", "B"}; }));
    EXPECT_TRUE(view->isMarked("Notes (root)"));
    // B has an offered child, so it opens.
    view->openFolder(runTask(notebookRepository().getFolders(nb))[1]);
    EXPECT_EQ(view->rowLabels(), QStringList{"B1"});
    EXPECT_EQ(view->headerText(), "B");
    view->choose(runTask(notebookRepository().getFolders(nb)).last().id);
    ASSERT_TRUE(waitUntil([&] { return moved.has_value(); }));
    EXPECT_TRUE(*moved);
    EXPECT_TRUE(toasted(movetexts::folderMoved));
}

TEST_F(MoveSheetTest, TheOnlyNotebookHasNowhereToGo) {
    std::optional<bool> moved;
    runDetached([](MoveSheetTest* test, Notebook notebook, std::optional<bool>* out) -> QCoro::Task<> {
        *out = co_await showNotebookMoveSheet(nullptr, test->container, notebook);
    }(this, notebookNamed("Notes"), &moved));
    MoveSheetView* view = shownWith(1);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->rowLabels(), QStringList{movetexts::needAnotherNotebook});
    EXPECT_EQ(view->headerText(), movetexts::moveToFolder);
    dismissTop();
    ASSERT_TRUE(waitUntil([&] { return moved.has_value(); }));
    EXPECT_FALSE(*moved);
}

TEST_F(MoveSheetTest, AFailingMoveLiftsTheVeilAndKeepsThePickerOpen) {
    QWidget* window = &this->window;
    auto* overlay = new ModalOverlay(window, Qt::transparent, true);
    auto* frame = new DialogFrame(QString(), window);
    MoveSheetConfig config;
    config.title = "MOVE";
    config.doneToast = "Moved";
    config.pick = [](ProviderContainer&, QString, std::optional<QString>) -> QCoro::Task<> {
        co_await testing::suspendFor(5);
        throw std::runtime_error("disk full");
    };
    auto* view = new MoveSheetView(container, config, overlay, frame);
    frame->addBody(view);
    overlay->setContent(frame, &DialogFrame::placement);
    overlay->open();
    ASSERT_TRUE(waitUntil([&] { return view->rowLabels().size() == 1; }));
    view->openNotebook(notebookNamed("Notes"));
    view->choose(std::nullopt);
    EXPECT_TRUE(view->isBusy());
    ASSERT_TRUE(waitUntil([&] { return !view->isBusy(); }));
    EXPECT_FALSE(overlay->isFinished());
    EXPECT_NE(toastAfterAWhile(), "Moved");
    overlay->finish();
}

}  // namespace
}  // namespace vellis
