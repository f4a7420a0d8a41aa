/*
 * Fills a notebook with sample folders and notes, then saves pictures of the library and of two
 * notebook levels in two brightnesses and two widths. The screens are built one after another on
 * the same window, and waits on row counts or the title make sure that data has arrived before a
 * picture is taken. Nothing compares the pictures; the test fails if a wait times out or a file
 * cannot be saved.
 */
#include "base/framework/InterfacePreferenceProviders.h"
#include "features/notes/library/LibraryScreen.h"
#include "features/notes/notebook/NotebookScreen.h"
#include "features/notes/providers/FolderImportProviders.h"
#include "ui/theme/Theme.h"

#include "../NotesUiFixture.h"

#include <QDir>

namespace vellis::testing {
namespace {

class ListScreensScreenshotTest : public NotesUiFixture {
protected:
    // Leaves three notebooks, counting the fixture's own, and five rows at the top level of that
    // one: two folders and three notes. "Kickoff notes" lies inside "Projects" and is not among
    // the five. The test waits for exactly these counts, so a change here needs a change there.
    void fill() {
        const QString nb = notebook();
        runTask(notebookRepository().createNotebook("Work"));
        runTask(notebookRepository().createNotebook("Reading list"));
        outer = runTask(notebookRepository().createFolder(nb, "Projects"));
        runTask(notebookRepository().createFolder(nb, "Archive"));
        runTask(repository().createNote(nb, outer, "Kickoff notes", NoteStyle::outline, {}));
        const QString pinned =
            createNote("Weekly planning: priorities, owners and the open questions from Monday");
        runTask(repository().setPinned(pinned, true));
        createNote("Grocery list");
        createNote("Ideas for the garden");
    }
    // Saves four files per call, one for each pairing of brightness and width. The name has to
    // differ between calls, or a later call overwrites the earlier files.
    void shoot(QWidget* screen, const QString& name) {
        for (Brightness brightness : {Brightness::Light, Brightness::Dark}) {
            Theme::pinBrightness(screen, brightness);
            for (int width : {400, 700}) {
                screen->resize(width, 900);
                screen->show();
                // A list relays its rows 100 ms after a resize.
                QTest::qWait(150);
                const QString file =
                    QDir(screenshotFolder())
                        .filePath(QString("lists-%1-%2-%3.png")
                                      .arg(name, width == 400 ? "pane" : "700",
                                           brightness == Brightness::Light ? "light" : "dark"));
                ASSERT_TRUE(screen->grab().save(file)) << file.toStdString();
            }
        }
    }
    // Empty until fill() has created "Projects"; the folder level is opened with it.
    QString outer;
};

TEST_F(ListScreensScreenshotTest, LibraryAndLevelsInBothBrightnesses) {
    fill();
    // The import is begun and moved on before the library is built, and finished after the first
    // shots, so those show the screen with an import under way.
    const auto import = container.read(folderImportControllerProvider);
    import->beginImport(12);
    import->update(import->state().copyWith(5));
    auto* library = new LibraryScreen(container, &window);
    ASSERT_TRUE(waitUntil([&] { return library->shownNotebookIds().size() == 3; }));
    shoot(library, "library");
    import->finish("Imported 12 notes.");
    library->beginNotebookEdit();
    shoot(library, "library-manual");

    auto* level = new NotebookScreen(container, notebook(), std::nullopt, &window);
    // Two folders and three notes.
    ASSERT_TRUE(waitUntil([&] { return level->shownRows().size() == 5; }));
    shoot(level, "notebook");
    level->beginNoteEdit();
    shoot(level, "notebook-manual");
    auto* folder = new NotebookScreen(container, notebook(), outer, &window);
    ASSERT_TRUE(waitUntil([&] { return folder->title() == "Projects"; }));
    shoot(folder, "folder");
}

}  // namespace
}  // namespace vellis::testing
