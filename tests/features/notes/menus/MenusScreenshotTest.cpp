/*
 * Takes pictures of the note, folder and notebook menus, the move and export sheets, the find
 * dialog and the transcript panel, in light and dark. A picture follows one cycle: set the
 * brightness, open something detached, let its motion run out, grab the window and close
 * everything again. Motion runs on the fixture's clock, which has to be advanced by hand while
 * real time passes for the event loop. Nothing compares the pictures; a file that cannot be saved
 * is what fails.
 */
#include "core/text/FindReplace.h"
#include "features/notes/export/ExportActions.h"
#include "features/notes/export/ExportSheets.h"
#include "features/notes/findreplace/FindReplaceDialog.h"
#include "features/notes/menus/MoveSheet.h"
#include "features/notes/menus/MoveSheetView.h"
#include "features/notes/menus/NoteMenus.h"
#include "features/notes/menus/ReadingNoteMenu.h"
#include "features/notes/reading/HeaderButton.h"
#include "features/notes/reading/NoteReadingPane.h"
#include "features/notes/reading/ReadingPaneActions.h"
#include "ui/theme/Theme.h"
#include "ui/theme/VellisFonts.h"
#include "ui/widgets/SideFlyout.h"
#include "ui/widgets/Spinner.h"

#include "../MenusFixture.h"

#include <QDir>
#include <QTest>

namespace vellis {
namespace {

using testing::runTask;

const Brightness kBoth[] = {Brightness::Light, Brightness::Dark};

class MenusScreenshotTest : public testing::MenusFixture {
public:
    // Runs once before the suite's first test, so text is laid out with the bundled fonts in every
    // picture.
    static void SetUpTestSuite() { VellisFonts::registerBundledFonts(); }
    // The theme is one shared instance, so a dark setting would otherwise reach the tests that run
    // later in the process.
    void TearDown() override { Theme::instance().setBrightness(Brightness::Light, false); }

    // Moves the clock on by 30 times 20, that is 600, before the grab, so that opening motion has
    // time to end. The whole window is grabbed, since overlays lie outside the widget that opened
    // them.
    void save(const QString& name, Brightness brightness) {
        for (int i = 0; i < 30; ++i) {
            clock.advance(20);  // overlay and toast motion run on the window's clock
            QTest::qWait(10);
        }
        testing::processEvents();
        const QString file =
            QDir(testing::screenshotFolder())
                .filePath(
                    QString("menus-%1-%2.png").arg(name, brightness == Brightness::Dark ? "dark" : "light"));
        ASSERT_TRUE(window.grab().save(file)) << file.toStdString();
    }
    // Leaves the window empty for the next picture. Overlays are closed from the top down, and the
    // clock is advanced inside the waits because closing motion would stand still without it.
    void closeAll() {
        while (ModalOverlay* overlay = topOverlay()) {
            overlay->finish();
            waitUntil([&] {
                clock.advance(50);
                return topOverlay() != overlay;
            });
        }
        // The side panel is looked up separately, as the loop above deals with modal overlays
        // alone.
        if (auto* panel = window.findChild<SideFlyoutPanel*>()) panel->close();
        waitUntil([&] {
            clock.advance(50);
            return settled();
        });
    }
    // A button standing where a list row's menu button would.
    QWidget* anchor() {
        // A child of the window with a fixed place, so the menus open at the same spot in both
        // brightnesses.
        auto* button = new QWidget(&window);
        button->setGeometry(380, 160, 32, 32);
        button->show();
        return button;
    }
    // The closure runs once per brightness, so it has to open its subject from scratch; closeAll()
    // has removed the previous one.
    template <class Open>
    void shoot(const QString& name, Open open) {
        for (Brightness b : kBoth) {
            Theme::instance().setBrightness(b, false);
            open();
            save(name, b);
            closeAll();
        }
    }
};

TEST_F(MenusScreenshotTest, MenusMoveSheetAndExportDialogs) {
    const QString work = runTask(notebookRepository().createNotebook("Work"));
    const QString q3 = runTask(notebookRepository().createFolder(work, "Q3 review"));
    runTask(notebookRepository().createFolder(work, "Drafts", q3));
    runTask(notebookRepository().createFolder(work, "Travel"));
    const QString id = createNote("Tuesday by the river", {{"", NoteBlockType::paragraph, "Two herons.", 0}});
    // The move comes before the note is read back, so the copy handed to the menus and sheets
    // already names its new notebook and folder.
    runTask(repository().moveNote(id, work, q3));
    const Note shown = note(id);
    const Folder folder = runTask(notebookRepository().getFolders(work)).front();
    // The notebook menu takes a whole Notebook and not an id, so the record is looked up in the
    // list.
    Notebook notebookWork;
    for (const Notebook& n : runTask(notebookRepository().getNotebooks()))
        if (n.id == work) notebookWork = n;

    // Started detached because the menu has to stay open while the picture is taken.
    shoot("note", [&] { runDetached(showNoteMenu(anchor(), container, shown)); });
    shoot("folder", [&] { runDetached(showFolderMenu(anchor(), container, folder)); });
    shoot("notebook", [&] {
        runDetached(showNotebookMenu(anchor(), container, notebookWork, NotebookMenuPlace::ownScreen));
    });
    shoot("move-notebooks", [&] {
        // The lambda captures nothing and takes its data as parameters. Parameters are copied into
        // the coroutine's frame, while captures would live in the temporary closure and be gone
        // when the coroutine resumes.
        runDetached([](MenusScreenshotTest* test, Note note) -> QCoro::Task<> {
            co_await showMoveSheet(nullptr, test->container, note);
        }(this, shown));
        waitUntil([&] { return topOverlay() && topOverlay()->findChild<MoveSheetView*>(); });
    });
    shoot("move-folder-level", [&] {
        runDetached([](MenusScreenshotTest* test, Note note) -> QCoro::Task<> {
            co_await showMoveSheet(nullptr, test->container, note);
        }(this, shown));
        waitUntil([&] { return topOverlay() && topOverlay()->findChild<MoveSheetView*>(); });
        auto* view = topOverlay()->findChild<MoveSheetView*>();
        // The two notebooks have to be listed before one is opened; the count of 3 then shows that
        // the level inside "Work" has loaded.
        waitUntil([&] { return view->rowLabels().size() == 2; });
        view->openNotebook(notebookWork);
        waitUntil([&] { return view->rowLabels().size() == 3; });
    });
    shoot("export-notebooks", [&] { runDetached(showNotebookExportSheet(nullptr, container, work)); });
    shoot("export-folder", [&] { runDetached(showFolderExportSheet(nullptr, container, folder)); });
    shoot("export-progress", [&] {
        // Set inside the closure because it runs once for each brightness.
        files.answers = {std::nullopt};
        runDetached(exportNotebooksToDirectory(nullptr, container, {notebookWork}));
        waitUntil([&] { return files.folderRequests > 0; });
        // The progress toast as it shows while the files are written.
        showVellisToast("Exporting…", std::nullopt, 300000,
                        [](QWidget* parent) { return new Spinner(18, 2, parent); });
    });
}

TEST_F(MenusScreenshotTest, ReadingMenuFindReplaceAndTranscript) {
    NewNoteOptions options;
    options.summary = {"Two herons by the weir."};
    options.rawTranscript =
        "The path along the river was quiet this morning, and the plan for the week came "
        "together on the walk. Two herons stood by the weir.";
    options.captureStats = CaptureStats{};
    // The paragraph holds "herons" three times, which the find-three picture relies on.
    const QString id =
        createNote("Tuesday by the river",
                   {{"", NoteBlockType::paragraph, "The river path was quiet; herons, herons, herons.", 0}},
                   NoteStyle::prose, options);
    runTask(housekeeping().setAudioBackup(id, "b1", 10));
    // The loop is written out here because one pane serves several pictures within a brightness,
    // while shoot() closes up after a single one.
    for (Brightness b : kBoth) {
        Theme::instance().setBrightness(b, false);
        auto* pane = new NoteReadingPane(container, id, false, true, &window);
        pane->setGeometry(window.rect());
        pane->show();
        // The note loads asynchronously, and shownNote() is dereferenced below.
        waitUntil([&] { return pane->shownNote().has_value(); });
        pane->findChild<HeaderButton*>("menu")->click();
        save("reading", b);
        closeAll();

        const Note shown = *pane->shownNote();
        // The first pair is spelled out so that the element type can be deduced; the others follow
        // it. The texts stand for an empty field, a word that is absent and a word that is found.
        for (const auto& [name, find] :
             {std::pair{"find-empty", ""}, {"find-none", "otter"}, {"find-three", "herons"}}) {
            runDetached([](QWidget* context, Note note) -> QCoro::Task<> {
                // The counting callback keeps its own copy of the note, so it stays usable for as
                // long as the dialog holds it.
                co_await showFindReplaceDialog(
                    context, [note](const QString& text) { return countInNote(note, text); });
            }(pane, shown));
            waitUntil([&] { return topOverlay() && topOverlay()->findChild<NameField*>("find-field"); });
            // The text is entered after the dialog is up, as a user would type it, so the picture
            // shows the outcome of the search.
            topOverlay()->findChild<NameField*>("find-field")->setText(find);
            save(name, b);
            closeAll();
        }
        // The host holds pointers to the pane and the container, so both must outlive the panel.
        runDetached(
            showTranscriptPanel(ReadingMenuHost{pane, &container, true,
                                                std::make_shared<ReadingPaneActions>(container, pane, true)},
                                shown));
        save("transcript", b);
        closeAll();
        // Deleted after closeAll(), when the dialogs and the panel opened on it are closed. The
        // next brightness then starts with a fresh pane.
        delete pane;
    }
}

}  // namespace
}  // namespace vellis
