/*
 * Renders whole note pages to PNG files, once for each pairing of two brightnesses and two reading
 * widths. A test sets the theme, builds a Page, fills its column, calls fit to lay it out at its
 * full height, plays any mouse input and then saves. The order matters: colours are read from the
 * theme while widgets are built, and click positions are valid only after fit. The pictures are
 * not compared with references; a test fails only when the selection has the wrong extent or an
 * image cannot be grabbed or written.
 */
#include "ui/theme/Theme.h"
#include "ui/theme/VellisFonts.h"
#include "ui/theme/VellisIcon.h"
#include "ui/theme/VellisIcons.h"
#include "ui/widgets/InlineRich.h"
#include "ui/widgets/PlainTextBlock.h"
#include "ui/widgets/note/NoteCard.h"
#include "ui/widgets/note/NoteDocument.h"
#include "ui/widgets/note/SummaryCard.h"
#include "ui/widgets/note/TextSelectionArea.h"

#include "TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QPainter>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <cstdio>

namespace vellis {
namespace {

using T = NoteBlockType;

class NoOpener : public UrlOpener {
public:
    bool open(const QUrl&) override { return false; }
};

QString screenshotFolder() {
    // An unset variable reads as an empty string, so unset and empty both lead to the default. For
    // a program in build/bin that is build/screenshots, with the ".." resolved by cleanPath.
    const QString fromEnvironment = qEnvironmentVariable("VELLIS_SCREENSHOT_DIR");
    return fromEnvironment.isEmpty()
               ? QDir::cleanPath(QCoreApplication::applicationDirPath() + "/../screenshots")
               : fromEnvironment;
}

// The selection test addresses blocks by position: 3, 4 and 5 are n1, n2 and n3. A block added
// before them shifts the selection to other text.
const QList<NoteBlock> kEveryKind = {
    {"h1", T::heading, "Week plan", 1},
    {"p1", T::paragraph,
     "The **river path** was quiet this morning, and the plan for the week came together on the "
     "walk. Notes below, with the `route.gpx` file and the [trail map](https://example.com/trails).",
     0},
    {"h2", T::heading, "Errands", 0},
    {"n1", T::numbered, "Post office before noon", 0},
    {"n2", T::numbered, "Hardware store", 0},
    {"n3", T::numbered, "Hinges for the shed door", 1},
    {"n4", T::numbered, "Wood glue", 1},
    {"b1", T::bullet, "the small tin, not the large one", 2},
    {"n5", T::numbered, "Library returns", 0},
    {"b2", T::bullet, "Ask about the reading group", 0},
    {"b3", T::bullet, "Thursday evenings, probably", 1},
    {"h3", T::heading, "Tasks", 3},
    {"t1", T::bullet, "[x] Book the dentist", 0},
    {"t2", T::bullet, "[ ] Call the plumber about the *kitchen* tap", 0},
    {"q1", T::quote, "Walk slowly; the path is older than the plan.", 0},
    {"q2", T::quote, "Notice the herons.", 0},
    {"q3", T::quote, "Come back before the rain.", 0},
    {"h4", T::heading, "Route check", 4},
    {"c1", T::code,
     "Python\n# the loop is the long way round the weir and back along the old railway line\n"
     "def walk_length(route: list[Point]) -> float:\n"
     "    return sum(distance(a, b) for a, b in pairwise(route))  # metres, straight lines only",
     0},
    {"d1", T::divider, "", 0},
    {"p2", T::paragraph, "That is all for now.", 0},
};

// A reading column of the given width on the page colour, with space around it.
class Page : public QWidget {
public:
    explicit Page(int readingWidth) : _readingWidth(readingWidth) {}
    // Installs a layout on the given widget, which owns it, and returns it for the caller to fill.
    // Margins are the same on all sides; the spacing comes from the theme and can be changed
    // afterwards.
    QVBoxLayout* column(QWidget* inside) {
        auto* layout = new QVBoxLayout(inside);
        layout->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
        layout->setSpacing(int(Theme::of(this).space.lg));
        return layout;
    }
    // Gives the content the height it needs at the page width, so nothing is cut off or scrolled.
    // The margins are added to the reading width: 600 makes a page of 664 and 1040 one of 1104.
    // Call it again when the content's height has changed, as the page does not follow by itself.
    void fit(QWidget* content) {
        const int width = _readingWidth + 2 * kMargin;
        content->setGeometry(0, 0, width, content->heightForWidth(width));
        resize(content->size());
        show();
        testing::processEvents();
    }
    void save(const QString& name, Brightness brightness) {
        // The grab takes the page as it stands at that moment, so a change still running would be
        // caught halfway without this wait.
        QTest::qWait(350);
        // Name, width and brightness keep the runs apart, as in note-document-600-dark.png. A file
        // of the same name from an earlier run is overwritten.
        const QString file = QDir(screenshotFolder())
                                 .filePath(QString("%1-%2-%3.png")
                                               .arg(name)
                                               .arg(_readingWidth)
                                               .arg(brightness == Brightness::Dark ? "dark" : "light"));
        const QImage image = grab().toImage();
        // A failed assertion returns from save only, so the calling test still goes on to its next
        // page.
        ASSERT_FALSE(image.isNull());
        ASSERT_TRUE(image.save(file)) << file.toStdString();
    }
    static constexpr int kMargin = 32;

protected:
    // Fills the whole page before the children draw on top. The temporary painter ends with the
    // statement, so it is finished before the event handler returns.
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), Theme::of(this).colors.paper); }

private:
    int _readingWidth;
};

class NoteScreenshotTest : public ::testing::Test {
protected:
    // Runs once before the tests of this suite. Fonts must be registered before text is laid out,
    // and the folder must exist because saving an image does not create it.
    static void SetUpTestSuite() {
        VellisFonts::registerBundledFonts();
        QDir().mkpath(screenshotFolder());
        std::printf("Screenshots: %s\n", qPrintable(screenshotFolder()));
    }
    // The theme is one instance shared by the whole process. Resetting it here also covers a test
    // that an assertion ended early, so a dark theme does not leak into later tests.
    void TearDown() override { Theme::instance().setBrightness(Brightness::Light, false); }
};

const Brightness kBoth[] = {Brightness::Light, Brightness::Dark};
const int kWidths[] = {600, 1040};

TEST_F(NoteScreenshotTest, ANoteWithEveryBlockKindAndASelectionOverThreeBlocks) {
    for (Brightness b : kBoth) {
        for (int width : kWidths) {
            // Set before the page is built, since the widgets below are handed colours taken from
            // the theme at that point.
            Theme::instance().setBrightness(b, false);
            Page page(width);
            // The page is the parent and lives on the stack, so each round of the loop ends with
            // its widgets deleted.
            auto* area = new TextSelectionArea(&page);
            QVBoxLayout* layout = page.column(area);
            const VellisTheme theme = Theme::of(&page);
            layout->addWidget(new PlainTextBlock("Tuesday walk", theme.type.display, theme.colors.ink, area));
            layout->addWidget(new SummaryCard({"Errands first, then the shed.", "Call the plumber."}, area));
            auto* document =
                new NoteDocument(kEveryKind, false, [](auto&&...) {}, std::make_shared<NoOpener>(), area);
            layout->addWidget(document);
            page.fit(area);

            // From the middle of the first list item into the third.
            const QList<QWidget*> views = document->blockViews();
            // Gives a point 10 pixels below the top of a block's text, in the area's coordinates,
            // because the mouse events go to the area and not to the text. It needs a block with
            // an InlineRich inside; for one without, such as a divider, there would be nothing to
            // map from.
            auto pointIn = [&](int block, int x) {
                QWidget* text = views[block]->findChild<InlineRich*>();
                return text->mapTo(area, QPoint(x, 10));
            };
            QTest::mousePress(area, Qt::LeftButton, {}, pointIn(3, 60));
            // No button changes during a move, so the button is NoButton, while the held one is
            // listed in the buttons. That is what makes this a drag.
            QMouseEvent move(QEvent::MouseMove, QPointF(pointIn(5, 90)), QPointF(), Qt::NoButton,
                             Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(area, &move);
            QTest::mouseRelease(area, Qt::LeftButton, {}, pointIn(5, 90));
            // Three blocks are joined by two line breaks. The check comes before saving, so a page
            // with the wrong selection is not written.
            ASSERT_EQ(area->selectedText().count('\n'), 2);
            page.save("note-document", b);
        }
    }
}

TEST_F(NoteScreenshotTest, NoteCardsAndSummaryCardsOpenAndClosed) {
    for (Brightness b : kBoth) {
        for (int width : kWidths) {
            Theme::instance().setBrightness(b, false);
            Page page(width);
            auto* content = new QWidget(&page);
            QVBoxLayout* layout = page.column(content);
            // Replaces the theme spacing set by column, so that the cards touch as rows of a list.
            // Gaps further down are added one by one.
            layout->setSpacing(0);
            const NoteCardActions inert;
            layout->addWidget(
                new NoteCard({"Groceries", "Milk, eggs, bread and the good coffee", "09:12"}, inert));
            layout->addWidget(new NoteCard(
                {"Shed repairs", "Hinges, glue and a free afternoon", "Yesterday", true}, inert));
            layout->addWidget(
                new NoteCard({"A much longer title that goes on about the plans for the spring "
                              "garden and the fence along the lane",
                              "Selected, with a preview far too long to fit on one line of the list "
                              "so that it ends in an ellipsis somewhere",
                              "Mon", false, true},
                             inert));
            auto* handle = new VellisIcon(VellisIcons::reorder(), 20, Theme::of(&page).colors.muted);
            layout->addWidget(
                new NoteCard({"Reading list", "Three books and an essay", "12 Mar", true}, inert, handle));
            layout->addSpacing(24);
            layout->addWidget(new SummaryCard({"Errands first, then the shed.",
                                               "Call the plumber about the kitchen tap before Thursday, when "
                                               "the shop closes early.",
                                               "Walk slowly."}));
            layout->addSpacing(16);
            // A summary card starts open, so the closed state in the picture has to be reached by
            // the click below.
            auto* closed = new SummaryCard({"Hidden point"});
            layout->addWidget(closed);
            // The first fit puts the header in place for the click. The second, after the height
            // change has run out, shrinks the page to the closed card.
            page.fit(content);
            QTest::mouseClick(closed, Qt::LeftButton, {}, closed->headerRect().center());
            QTest::qWait(400);
            page.fit(content);
            page.save("note-cards", b);
        }
    }
}

}  // namespace
}  // namespace vellis
