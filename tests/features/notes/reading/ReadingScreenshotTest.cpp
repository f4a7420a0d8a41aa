#include "base/framework/AppPaths.h"
#include "core/pipeline/audio/PendingSourceAudio.h"
#include "features/notes/reading/NoteReadingPane.h"
#include "features/notes/reading/NoteViewScreen.h"
#include "features/notes/search/SearchScreen.h"
#include "features/shell/LayoutRules.h"
#include "features/shell/ShellScope.h"
#include "ui/theme/Theme.h"
#include "ui/theme/VellisFonts.h"

#include "../NotesUiFixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QLineEdit>
#include <QTest>

#include <cstdio>

namespace vellis {
namespace {

using testing::runTask;
using T = NoteBlockType;

QString screenshotFolder() {
    const QString fromEnvironment = qEnvironmentVariable("VELLIS_SCREENSHOT_DIR");
    return fromEnvironment.isEmpty()
               ? QDir::cleanPath(QCoreApplication::applicationDirPath() + "/../screenshots")
               : fromEnvironment;
}

const Brightness kBoth[] = {Brightness::Light, Brightness::Dark};

class ReadingScreenshotTest : public testing::NotesUiFixture {
public:
    static void SetUpTestSuite() {
        VellisFonts::registerBundledFonts();
        QDir().mkpath(screenshotFolder());
        std::printf("Screenshots: %s\n", qPrintable(screenshotFolder()));
    }
    void TearDown() override { Theme::instance().setBrightness(Brightness::Light, false); }

    QString proseNote() {
        NewNoteOptions options;
        options.summary = {"The river path was quiet; two herons by the weir.",
                           "Errands first, then the shed door."};
        options.rawTranscript = "words";
        const QString folder = runTask(notebookRepository().createFolder(notebook(), "Walks"));
        return runTask(repository().createNote(
            notebook(), folder, "Tuesday by the river", NoteStyle::prose,
            {{"", T::paragraph,
              "The path along the river was quiet this morning, and the plan for the week came together on "
              "the walk. Two herons stood by the weir, and the cyclist who always rings twice rang twice.",
              0},
             {"", T::paragraph,
              "Errands come first: the post office before noon, then the **hardware store** for hinges. The "
              "shed door has waited long enough.",
              0},
             {"", T::quote, "Walk slowly; the path is older than the plan.", 0}},
            options));
    }
    QString outlineNote() {
        NewNoteOptions options;
        options.rawTranscript = "words";
        return createNote("Week plan",
                          {{"", T::heading, "Errands", 0},
                           {"", T::numbered, "Post office before noon", 0},
                           {"", T::numbered, "Hardware store", 0},
                           {"", T::bullet, "hinges and wood glue", 1},
                           {"", T::bullet, "[x] Book the dentist", 0},
                           {"", T::bullet, "[ ] Call the plumber", 0},
                           {"", T::code, "sql\nselect title from notes where pinned = 1;", 0},
                           {"", T::divider, "", 0},
                           {"", T::paragraph, "That is all for now.", 0}},
                          NoteStyle::outline, options);
    }
    QString pendingNote(const QString& title, std::optional<QString> transcript,
                        std::optional<QString> audio) {
        NewNoteOptions options;
        options.pending = true;
        options.rawTranscript = transcript;
        const QString id = createNote(title, {}, NoteStyle::outline, options);
        if (audio) {
            NoteUpdate update;
            update.audioPath = audio;
            runTask(repository().updateNote(id, update));
        }
        return id;
    }

    void save(QWidget* view, const QString& name, Brightness brightness) {
        QTest::qWait(600);  // the entry animation
        waitUntil([] { return detachedTasksRunning() == 0; });
        testing::processEvents();
        const QString file =
            QDir(screenshotFolder())
                .filePath(QString("%1-%2.png").arg(name, brightness == Brightness::Dark ? "dark" : "light"));
        ASSERT_TRUE(view->grab().save(file)) << file.toStdString();
    }
    // The pane as the wide layout of a 1400 x 900 window shows it.
    void shootPane(const QString& noteId, const QString& name) {
        for (Brightness b : kBoth) {
            Theme::instance().setBrightness(b, false);
            const int width = 1400 - int(layout::readingPaneLeftFor(1400));
            auto* pane = new NoteReadingPane(container, noteId, false, true, &window);
            pane->setGeometry(0, 0, width, 900);
            pane->show();
            waitUntil([&] { return pane->shownNote().has_value(); });
            save(pane, name, b);
            delete pane;
        }
    }
};

TEST_F(ReadingScreenshotTest, EmbeddedPaneNotes) {
    shootPane(proseNote(), "reading-pane-prose");
    shootPane(outlineNote(), "reading-pane-outline");
    shootPane(pendingNote("Voice note", "the words were saved", std::nullopt),
              "reading-pane-pending-transcript");
    const QString audioDir = keptAudioDir(appDataDir());
    QDir().mkpath(audioDir);
    testing::writeFileBytes(audioDir + "/1.m4a", "aac");
    shootPane(pendingNote("Voice note", std::nullopt, audioDir + "/1.m4a"), "reading-pane-pending-audio");
    shootPane(pendingNote("Voice note", std::nullopt, std::nullopt), "reading-pane-pending-nothing");
}

TEST_F(ReadingScreenshotTest, RoutedPageAndSearchAt700) {
    const QString id = proseNote();
    outlineNote();
    window.resize(700, 900);
    for (Brightness b : kBoth) {
        Theme::instance().setBrightness(b, false);
        auto* page = new NoteViewScreen(container, id, &window);
        page->setGeometry(0, 0, 700, 900);
        page->show();
        waitUntil([&] { return page->pane()->shownNote().has_value(); });
        save(page, "note-page-700", b);
        delete page;

        auto* shell = new QWidget(&window);
        (new ShellScope(shell))->setExpanded(false);
        shell->setGeometry(0, 0, 700, 900);
        auto* search = new SearchScreen(container, clock, shell);
        search->setGeometry(shell->rect());
        shell->show();
        search->field()->setText("the");
        clock.advance(SearchScreen::kDebounceMs);
        waitUntil([&] { return !search->cards().isEmpty(); });
        save(search, "search-700", b);
        delete shell;
    }
}

}  // namespace
}  // namespace vellis
