/*
 * Clicks through the dialog that asks what to do with local notes, checks the strategy it answers,
 * and saves pictures of it in both themes. showMergeChoiceDialog puts an overlay on the window at
 * once and returns a task that stays pending until the dialog is confirmed or finished. Tests
 * therefore find the widgets by object name, act on them first and run the task afterwards;
 * waiting on the task first would block, as nothing would be left to click. Each test also brings
 * its task to an end before the window goes away.
 */
#include "features/account/MergeChoiceDialog.h"
#include "features/account/MergeChoiceTexts.h"
#include "features/account/MergeOptionRow.h"
#include "ui/theme/Theme.h"
#include "ui/theme/VellisFonts.h"
#include "ui/widgets/DialogButton.h"
#include "ui/widgets/DialogFrame.h"
#include "ui/widgets/PlainTextBlock.h"

#include "TestSupport.h"
#include "ui/widgets/HostWindowTest.h"

#include <QDir>
#include <QPainter>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace vellis {
namespace {

class MergeChoiceDialogTest : public testing::HostWindowTest {
public:
    // The strategy's numeric value indexes the names, so their order must follow the enum:
    // autoMerge is 0, keepSeparate 1, discardLocal 2. A further strategy needs a name here, or the
    // index runs past the end.
    MergeOptionRow* option(MergeStrategy strategy) {
        const char* names[] = {"merge-option-autoMerge", "merge-option-keepSeparate",
                               "merge-option-discardLocal"};
        return overlay()->findChild<MergeOptionRow*>(names[int(strategy)]);
    }
    DialogButton* confirm() { return overlay()->findChild<DialogButton*>("dialog-confirm"); }
};

TEST_F(MergeChoiceDialogTest, StartsOnAutoMergeAndAnswersTheChosenStrategy) {
    for (const MergeStrategy chosen :
         {MergeStrategy::autoMerge, MergeStrategy::keepSeparate, MergeStrategy::discardLocal}) {
        SCOPED_TRACE(int(chosen));
        auto asked = showMergeChoiceDialog(&window);
        // Asserted, because the helpers below dereference the overlay.
        ASSERT_NE(overlay(), nullptr);
        EXPECT_TRUE(option(MergeStrategy::autoMerge)->isChecked());
        EXPECT_EQ(confirm()->text(), mergetexts::confirm);
        // Automatic merging is already chosen, so confirming without a click covers the default
        // answer.
        if (chosen != MergeStrategy::autoMerge) QTest::mouseClick(option(chosen), Qt::LeftButton);
        for (const MergeStrategy other :
             {MergeStrategy::autoMerge, MergeStrategy::keepSeparate, MergeStrategy::discardLocal})
            EXPECT_EQ(option(other)->isChecked(), other == chosen) << "exactly one is chosen";
        QTest::mouseClick(confirm(), Qt::LeftButton);
        EXPECT_EQ(testing::runTask(std::move(asked)), chosen);
        // The closed overlay goes away through the event loop; the next round needs a window
        // without it.
        testing::processEvents();
        EXPECT_EQ(overlay(), nullptr);
    }
}

TEST_F(MergeChoiceDialogTest, NeitherAClickBesideItNorEscapeClosesIt) {
    auto asked = showMergeChoiceDialog(&window);
    // The point (5, 5) lies in the overlay's top left corner, outside the dialog itself.
    QTest::mouseClick(overlay(), Qt::LeftButton, {}, QPoint(5, 5));
    QTest::keyClick(overlay(), Qt::Key_Escape);
    testing::processEvents();
    ASSERT_NE(overlay(), nullptr);
    // The overlay could still be visible after an answer was given, so the task is checked as
    // well.
    EXPECT_FALSE(asked.isReady());
    QTest::mouseClick(option(MergeStrategy::keepSeparate), Qt::LeftButton);
    QTest::mouseClick(confirm(), Qt::LeftButton);
    EXPECT_EQ(testing::runTask(std::move(asked)), MergeStrategy::keepSeparate);
}

TEST_F(MergeChoiceDialogTest, IsAtMost460WideAndShowsTheBadgeOnlyOnAutoMerge) {
    // Wide enough that the dialog's own maximum sets its width and not the window.
    window.resize(1400, 900);
    auto asked = showMergeChoiceDialog(&window);
    testing::processEvents();
    auto* frame = overlay()->findChild<DialogFrame*>();
    EXPECT_EQ(frame->width(), MergeChoiceDialog::kMaxWidth);
    EXPECT_EQ(confirm()->width(), option(MergeStrategy::autoMerge)->width()) << "Confirm spans the dialog";
    EXPECT_NE(option(MergeStrategy::autoMerge)->findChild<PlainTextBlock*>("merge-option-badge"), nullptr);
    EXPECT_EQ(option(MergeStrategy::discardLocal)->findChild<PlainTextBlock*>("merge-option-badge"), nullptr);
    QTest::mouseClick(confirm(), Qt::LeftButton);
    testing::runTask(std::move(asked));
}

// A library-like page behind the dialog, painted with the theme.
class BehindPage : public QWidget {
public:
    BehindPage() {
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(48, 40, 48, 40);
        // The text colours are fixed here, at construction, while the background asks for the
        // theme at each paint. A page must therefore be built after the brightness is set, or the
        // two would disagree.
        const VellisTheme theme = Theme::of(this);
        column->addWidget(new PlainTextBlock("Notebooks", theme.type.display, theme.colors.ink, this));
        column->addWidget(
            new PlainTextBlock("Notes · Field notes · Recipes", theme.type.body, theme.colors.muted, this));
        column->addStretch(1);
    }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), Theme::of(this).colors.paper); }
};

// Compares no pixels: it fails only when a picture cannot be saved, and judging the look is left
// to a person.
TEST(MergeChoiceDialogScreenshot, AtTwoSizesInLightAndDark) {
    VellisFonts::registerBundledFonts();
    testing::ManualClock clock;
    for (const QSize size : {QSize(1400, 900), QSize(900, 700)}) {
        for (const Brightness brightness : {Brightness::Light, Brightness::Dark}) {
            Theme::instance().setBrightness(brightness, false);
            BehindPage page;
            page.resize(size);
            page.show();
            VellisHost::registerWindow(&page, clock);
            auto asked = showMergeChoiceDialog(&page);
            QTest::qWait(450);
            // The size and theme go into the name, as in merge-choice-dialog-1400x900-dark.png, so
            // the four pictures do not overwrite each other.
            const QString file = QDir(testing::screenshotFolder())
                                     .filePath(QString("merge-choice-dialog-%1x%2-%3.png")
                                                   .arg(size.width())
                                                   .arg(size.height())
                                                   .arg(brightness == Brightness::Dark ? "dark" : "light"));
            EXPECT_TRUE(page.grab().toImage().save(file)) << file.toStdString();
            // Nobody clicks here, so the overlays are finished directly; otherwise the task run on
            // the next line would never end.
            for (auto* overlay : ModalOverlay::openOverlays(&page)) overlay->finish();
            testing::runTask(std::move(asked));
            VellisHost::unregisterWindow(&page);
        }
    }
    // The theme is shared by the whole process, and the last round leaves it dark for the tests
    // that follow.
    Theme::instance().setBrightness(Brightness::Light, false);
}

}  // namespace
}  // namespace vellis
