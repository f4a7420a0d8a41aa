/*
 * Saves pictures of the version history for viewing by eye; apart from loading and saving, nothing
 * is asserted about how they look. One note with a prose and an outline version is shown embedded
 * in a wide window and as a full page in a narrow one. For each layout and brightness the list is
 * grabbed first, then the window with a version's panel open, which gives eight files.
 */
#include "features/notes/history/VersionHistoryScreen.h"
#include "features/notes/history/VersionTile.h"
#include "features/shell/LayoutRules.h"
#include "ui/theme/Theme.h"
#include "ui/theme/VellisFonts.h"
#include "ui/widgets/PageStates.h"
#include "ui/widgets/SideFlyout.h"

#include "../NotesUiFixture.h"

#include <QDir>
#include <QTest>

namespace vellis {
namespace {

using testing::runTask;
using T = NoteBlockType;

const Brightness kBoth[] = {Brightness::Light, Brightness::Dark};

class VersionHistoryScreenshotTest : public testing::NotesUiFixture {
public:
    static void SetUpTestSuite() { VellisFonts::registerBundledFonts(); }
    // The theme is a shared instance that outlives the test, so light is put back here, which also
    // happens when an assertion has ended the test early.
    void TearDown() override { Theme::instance().setBrightness(Brightness::Light, false); }

    // A prose note rewritten twice, with an outline version between.
    QString noteWithHistory() {
        NewNoteOptions options;
        options.summary = {"The river path was quiet; two herons by the weir.",
                           "Errands first, then the shed door."};
        const QString id = runTask(repository().createNote(
            notebook(), std::nullopt, "Tuesday by the river", NoteStyle::prose,
            {{"", T::paragraph,
              "The path along the river was quiet this morning, and the plan for the week came together on "
              "the "
              "walk. Two herons stood by the weir, and the cyclist who always rings twice rang twice.",
              0},
             {"", T::paragraph,
              "Errands come first: the post office before noon, then the **hardware store** for hinges. The "
              "shed "
              "door has waited long enough.",
              0},
             {"", T::quote, "Walk slowly; the path is older than the plan.", 0}},
            options));
        // The prose state is stored first and is therefore the oldest version, the one that
        // shoot() opens through the last tile.
        runTask(versionRepository().snapshotNote(id));
        NoteUpdate outline;
        outline.title = "Week plan";
        outline.style = NoteStyle::outline;
        outline.blocks = QList<NoteBlock>{{"", T::heading, "Errands", 0},
                                          {"", T::bullet, "Post office before noon", 0},
                                          {"", T::bullet, "[ ] Hinges from the hardware store", 0}};
        runTask(repository().updateNote(id, outline));
        QTest::qWait(3);  // versions are ordered by their millisecond
        runTask(versionRepository().snapshotNote(id));
        NoteUpdate latest;
        // The same title as the prose version, so in the list only "Week plan" differs from the
        // note's own title.
        latest.title = "Tuesday by the river";
        latest.blocks = QList<NoteBlock>{{"", T::paragraph, "Only the herons, in the end.", 0}};
        runTask(repository().updateNote(id, latest));
        return id;
    }

    void save(QWidget* view, const QString& name, Brightness brightness) {
        QTest::qWait(400);  // slides and fades
        // A name such as "versions-pane-1400-list" in the dark theme becomes
        // "versions-pane-1400-list-dark.png".
        const QString file =
            QDir(testing::screenshotFolder())
                .filePath(QString("%1-%2.png").arg(name, brightness == Brightness::Dark ? "dark" : "light"));
        ASSERT_TRUE(view->grab().save(file)) << file.toStdString();
    }

    // The list, then the prose version's panel over the window.
    void shoot(const QString& id, bool embedded, int windowWidth, const QString& name) {
        window.resize(windowWidth, 900);
        for (Brightness b : kBoth) {
            Theme::instance().setBrightness(b, false);
            // Embedded, the screen gets what is left to the right of the reading pane's left edge
            // and is placed against the window's right side. Routed, the width is the whole window
            // and the x offset comes out as 0.
            const int width =
                embedded ? windowWidth - int(layout::readingPaneLeftFor(windowWidth)) : windowWidth;
            auto* screen = new VersionHistoryScreen(container, id, embedded, SystemClock::instance(),
                                                    QTimeZone::systemTimeZone(), &window);
            screen->setGeometry(windowWidth - width, 0, width, 900);
            screen->show();
            // Waits for tiles, not just for the end of loading, because last() below needs a list
            // that is not empty.
            ASSERT_TRUE(waitUntil([&] { return !screen->tiles().isEmpty(); }));
            save(screen, name + "-list", b);
            screen->tiles().last()->click();
            ASSERT_TRUE(waitUntil([&] { return window.findChild<SideFlyoutPanel*>() != nullptr; }));
            // Grabs the window, since the panel belongs to it and would be missing from a picture
            // of the screen alone.
            save(&window, name + "-panel", b);
            window.findChild<SideFlyoutPanel*>()->close();
            // The old panel must be gone before the next brightness, or the search for a panel
            // would find it at once and the picture could show the wrong one.
            waitUntil([&] { return window.findChild<SideFlyoutPanel*>() == nullptr; });
            delete screen;
        }
    }
};

TEST_F(VersionHistoryScreenshotTest, ListAndPanelEmbeddedAndRouted) {
    const QString id = noteWithHistory();
    shoot(id, true, 1400, "versions-pane-1400");
    shoot(id, false, 700, "versions-page-700");
}

}  // namespace
}  // namespace vellis
