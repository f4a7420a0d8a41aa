#include "features/notes/trash/TrashScreen.h"
#include "features/shell/LayoutRules.h"
#include "ui/theme/Theme.h"
#include "ui/theme/VellisFonts.h"
#include "ui/widgets/PageStates.h"
#include "ui/widgets/note/NoteCard.h"

#include "../NotesUiFixture.h"

#include <QDir>
#include <QTest>

namespace vellis {
namespace {

using testing::runTask;
using T = NoteBlockType;

const Brightness kBoth[] = {Brightness::Light, Brightness::Dark};

class TrashScreenshotTest : public testing::NotesUiFixture {
public:
    static void SetUpTestSuite() { VellisFonts::registerBundledFonts(); }
    void TearDown() override { Theme::instance().setBrightness(Brightness::Light, false); }

    void fillTrash() {
        const QString book = runTask(notebookRepository().createNotebook("Old projects"));
        for (const char* title : {"Kiln plans", "Glaze tests"})
            runTask(repository().createNote(book, std::nullopt, title, NoteStyle::outline, {}, {}));
        const QString folder = runTask(notebookRepository().createFolder(notebook(), "Walks"));
        runTask(repository().createNote(notebook(), folder, "Walk", NoteStyle::outline, {}, {}));
        for (const char* title :
             {"Loose thought", "Groceries", "A very long title that goes on and on to show how it wraps"}) {
            const QString id =
                createNote(title, {{"", T::paragraph, "A stray line about the week and the weather.", 0}});
            runTask(trashRepository().trashNote(id));
        }
        runTask(trashRepository().trashNotebook(book));
        runTask(trashRepository().trashFolder(folder));
    }

    void save(QWidget* view, const QString& name, Brightness brightness) {
        const QString file =
            QDir(testing::screenshotFolder())
                .filePath(QString("%1-%2.png").arg(name, brightness == Brightness::Dark ? "dark" : "light"));
        ASSERT_TRUE(view->grab().save(file)) << file.toStdString();
    }

    TrashScreen* open(bool inPane, int windowWidth) {
        window.resize(windowWidth, 900);
        const int width = inPane ? windowWidth - int(layout::readingPaneLeftFor(windowWidth)) : windowWidth;
        auto* screen = new TrashScreen(container, inPane, SystemClock::instance(), &window);
        screen->setGeometry(windowWidth - width, 0, width, 900);
        screen->show();
        waitUntil([&] { return !qobject_cast<LoadingView*>(screen->body()); });
        testing::processEvents();
        return screen;
    }
};

TEST_F(TrashScreenshotTest, EmptyFullAndEmptyingInPaneAndRouted) {
    for (Brightness b : kBoth) {
        Theme::instance().setBrightness(b, false);
        delete open(true, 1400);
        save(open(true, 1400), "trash-empty-pane-1400", b);
    }
    fillTrash();
    for (const auto& [inPane, width, name] :
         {std::tuple{true, 1400, "trash-pane-1400"}, std::tuple{false, 700, "trash-page-700"}}) {
        for (Brightness b : kBoth) {
            Theme::instance().setBrightness(b, false);
            TrashScreen* screen = open(inPane, width);
            ASSERT_EQ(screen->rows().size(), 5);
            save(screen, name, b);
            delete screen;
        }
    }
    // The ring stands in for "Empty" while the store works on its own thread.
    answers = {true, true};
    for (Brightness b : kBoth) {
        Theme::instance().setBrightness(b, false);
        TrashScreen* screen = open(true, 1400);
        screen->emptyButton()->click();
        ASSERT_TRUE(screen->isEmptying());
        save(screen, "trash-emptying-pane-1400", b);
        waitUntil([&] { return !screen->isEmptying(); });
        delete screen;
        fillTrash();
    }
}

}  // namespace
}  // namespace vellis
