/*
 * Clicks and drags the real player bars over a fake backend and checks both what they show and
 * what they ask of the player. AudioPlayerOverlay follows the player's state and holds no bar, the
 * mini bar or the full controls. An input therefore travels from a button to the player and comes
 * back as a changed state, which the bar then shows. The last test checks no values but saves
 * pictures of the bars for the eye.
 */
#include "features/notes/player/AudioPlayerOverlay.h"
#include "features/notes/player/FullPlayerControls.h"
#include "features/notes/player/MiniPlayerBar.h"
#include "features/notes/player/PlayerButtons.h"
#include "ui/theme/Theme.h"
#include "ui/theme/VellisFonts.h"
#include "ui/theme/VellisIcons.h"

#include "FakeAudioBackend.h"
#include "TestSupport.h"

#include <QDir>
#include <QPainter>
#include <QSlider>
#include <QTest>

#include <gtest/gtest.h>

namespace vellis {
namespace {

using namespace std::chrono_literals;
using testing::FakeAudioBackend;
using testing::runTask;

// A window with the player layer over a page, as the root view stacks it.
class PlayerBarsTest : public ::testing::Test {
protected:
    PlayerBarsTest() {
        auto owned = std::make_unique<FakeAudioBackend>();
        backend = owned.get();
        // A plain NowPlayingSink is enough here, as these tests look at the widgets and not at the
        // system's display.
        player = std::make_shared<AudioPlayerController>(std::move(owned), std::make_shared<NowPlayingSink>(),
                                                         nullptr);
        // The window is the parent and deletes the overlay. No layout places it, so its geometry
        // is set by hand after the window has its size.
        overlay = new AudioPlayerOverlay(player, &window);
        window.resize(700, 500);
        overlay->setGeometry(window.rect());
        window.show();
        testing::processEvents();
    }
    void play(const QString& title = "Morning walk") {
        ASSERT_TRUE(runTask(player->playNote("n1", title, "/a/walk.m4a")));
        testing::processEvents();
    }
    // The cast gives null when the other bar, or none, is shown. So mini and full also tell which
    // bar is there, and they must be asked again after each change because the bar is a different
    // widget then.
    MiniPlayerBar* mini() const { return qobject_cast<MiniPlayerBar*>(overlay->bar()); }
    FullPlayerControls* full() const { return qobject_cast<FullPlayerControls*>(overlay->bar()); }

    QWidget window;
    FakeAudioBackend* backend = nullptr;
    std::shared_ptr<AudioPlayerController> player;
    AudioPlayerOverlay* overlay = nullptr;
};

TEST_F(PlayerBarsTest, TheLayerShowsABarOnlyWhileARecordingIsLoaded) {
    EXPECT_EQ(overlay->bar(), nullptr);
    // With no bar the whole layer lets the mouse through to the page.
    EXPECT_TRUE(overlay->testAttribute(Qt::WA_TransparentForMouseEvents));

    play();
    ASSERT_NE(mini(), nullptr);
    EXPECT_EQ(mini()->geometry().bottom(), window.rect().bottom());
    EXPECT_EQ(mini()->width(), window.width());
    // Clicks above the bar reach the page.
    EXPECT_FALSE(overlay->mask().contains(QPoint(10, 10)));
    // The mask covers the bar itself, so clicks there stay with the player.
    EXPECT_TRUE(overlay->mask().contains(QPoint(10, window.height() - 10)));

    QTest::mouseClick(mini()->expandButton(), Qt::LeftButton);
    testing::processEvents();
    ASSERT_NE(full(), nullptr);
    QTest::mouseClick(full()->collapseButton(), Qt::LeftButton);
    testing::processEvents();
    ASSERT_NE(mini(), nullptr);

    QTest::mouseClick(mini()->closeButton(), Qt::LeftButton);
    testing::processEvents();
    EXPECT_EQ(player->state(), AudioPlayerState{});
    EXPECT_EQ(overlay->bar(), nullptr);
}

TEST_F(PlayerBarsTest, PositionUpdatesRepaintTheBarWithoutRebuildingIt) {
    play();
    // Kept only to compare addresses: a rebuilt bar would be another widget, and a press or drag
    // under way would be lost with it.
    const QWidget* shown = overlay->bar();
    backend->reportDuration(100s);
    for (int second = 1; second <= 5; ++second) backend->reportPosition(std::chrono::seconds(second));
    EXPECT_EQ(overlay->bar(), shown);
    // 5 s of 100 s, which is 1 minute 40, gives 5 / 100 = 0.05 for the progress line.
    EXPECT_EQ(mini()->timeText(), "00:05 / 01:40");
    EXPECT_DOUBLE_EQ(mini()->progress(), 0.05);
}

TEST_F(PlayerBarsTest, TheMiniBarControlsThePlayer) {
    play("");
    // A length of 0 stands for unknown. The position of 45 s must then not be divided by it.
    backend->reportDuration(0ms);
    backend->reportPosition(45s);
    // No length yet: the progress line stays at the start.
    EXPECT_DOUBLE_EQ(mini()->progress(), 0);
    // The button shows what a click will do, so it has the pause icon while the recording plays.
    EXPECT_EQ(mini()->playButton()->iconDocument(), VellisIcons::pause());

    QTest::mouseClick(mini()->playButton(), Qt::LeftButton);
    EXPECT_FALSE(player->state().playing);
    EXPECT_EQ(mini()->playButton()->iconDocument(), VellisIcons::play());

    // The label uses the real minus sign, U+2212, and not the hyphen of the keyboard.
    EXPECT_EQ(mini()->backButton()->text(), QString::fromUtf8("\u221230"));
    QTest::mouseClick(mini()->backButton(), Qt::LeftButton);
    // 45 s less 30 s. Going back works although the length is unknown.
    EXPECT_EQ(player->state().position, 15s);

    QTest::mouseClick(mini()->titleArea(), Qt::LeftButton);
    EXPECT_TRUE(player->state().expanded);
}

TEST_F(PlayerBarsTest, DraggingTheSliderMovesPlaybackOnlyWhenTheDragEnds) {
    play();
    player->setExpanded(true);
    testing::processEvents();
    ASSERT_NE(full(), nullptr);
    backend->reportDuration(200s);
    backend->reportPosition(20s);
    QSlider* slider = full()->slider();
    // The slider counts in milliseconds, so 200 s gives a range up to 200,000.
    EXPECT_EQ(slider->maximum(), 200'000);
    EXPECT_EQ(slider->value(), 20'000);
    // Cleared so that a seek sent during the drag would show up below.
    backend->seeks.clear();

    // Stands for pressing the handle. While it is down, the slider belongs to the person and not
    // to playback.
    slider->setSliderDown(true);
    slider->setValue(90'000);
    backend->reportPosition(21s);  // playback goes on meanwhile
    // The label follows the handle, 90,000 ms or 01:30, and not the 21 s just reported. The handle
    // must not be pulled back either.
    EXPECT_EQ(full()->positionText(), "01:30");
    EXPECT_EQ(slider->value(), 90'000);
    EXPECT_TRUE(backend->seeks.isEmpty());

    slider->setSliderDown(false);
    // Letting go sends one seek to the place where the handle was left. Seeking during the drag
    // would make playback jump at each step.
    EXPECT_EQ(backend->seeks, QList<std::chrono::milliseconds>{90s});
    EXPECT_EQ(player->state().position, 90s);
    EXPECT_EQ(full()->durationText(), "03:20");
}

TEST_F(PlayerBarsTest, TheFullControlsSkipAndShowTheSpeed) {
    play();
    player->setExpanded(true);
    testing::processEvents();
    backend->reportDuration(0ms);
    // With no length known the range is 0 to 1 instead of empty.
    EXPECT_EQ(full()->slider()->maximum(), 1);

    backend->reportDuration(600s);
    backend->reportPosition(300s);
    const QStringList labels{QString::fromUtf8("\u22121m"), QString::fromUtf8("\u221230s"), "+30s", "+1m"};
    // The clicks add up from 300 s: less 60 is 240, less 30 is 210, plus 30 is 240 and plus 60 is
    // 300. The length of 600 s leaves room, so no skip is cut short.
    const std::chrono::seconds after[] = {240s, 210s, 240s, 300s};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(full()->skipButtons()[i]->text(), labels[i]);
        QTest::mouseClick(full()->skipButtons()[i], Qt::LeftButton);
        EXPECT_EQ(player->state().position, after[i]) << i;
    }

    PlayerTextButton* speed = full()->speedButton();
    EXPECT_EQ(speed->text(), QString::fromUtf8("1×"));
    EXPECT_FALSE(speed->isHighlighted());
    // Four steps go from 1 over 1.25, 1.5 and 2 to 0.75. The button is highlighted there, but was
    // not at the normal speed.
    for (int i = 0; i < 4; ++i) QTest::mouseClick(speed, Qt::LeftButton);
    EXPECT_EQ(speed->text(), QString::fromUtf8("0.75×"));
    EXPECT_TRUE(speed->isHighlighted());
}

// A page of the theme's paper under the player layer.
class PaperPage : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), Theme::of(this).colors.paper); }
};

// Saves twelve pictures: two themes, two window sizes and three states of the player. Each picture
// gets a new player and page, so no state carries over from the one before.
TEST(PlayerBarsScreenshot, MiniBarAndFullControlsInBothThemesAndWidths) {
    VellisFonts::registerBundledFonts();
    for (Brightness brightness : {Brightness::Light, Brightness::Dark}) {
        Theme::instance().setBrightness(brightness, false);
        for (const QSize size : {QSize(1400, 900), QSize(700, 900)}) {
            const struct {
                const char* name;
                bool expanded;
                int speedSteps;
            } shots[] = {
                {"player-mini", false, 0}, {"player-full-1x", true, 0}, {"player-full-075x", true, 4}};
            for (const auto& shot : shots) {
                auto owned = std::make_unique<FakeAudioBackend>();
                FakeAudioBackend* backend = owned.get();
                auto player = std::make_shared<AudioPlayerController>(
                    std::move(owned), std::make_shared<NowPlayingSink>(), nullptr);
                PaperPage page;
                auto* overlay = new AudioPlayerOverlay(player, &page);
                page.resize(size);
                overlay->setGeometry(page.rect());
                page.show();
                ASSERT_TRUE(runTask(player->playNote(
                    "n1", "Planning the river walk with the whole team before the autumn", "/a/walk.m4a")));
                // More than an hour, 1:02:05 in all with 21:10 played, so the pictures show the
                // longer form of the times. The long title shows how it fits into the narrow
                // window.
                backend->reportDuration(3'725'000ms);
                backend->reportPosition(1'270'000ms);
                player->setExpanded(shot.expanded);
                // Four steps lead from 1.0 round to 0.75, the speed in the name of the third
                // picture.
                for (int i = 0; i < shot.speedSteps; ++i) player->cycleSpeed();
                testing::processEvents();
                // The name holds all that varies, for example player-mini-1400x900-light.png, so
                // no picture overwrites another.
                const QString file =
                    QDir(testing::screenshotFolder())
                        .filePath(QString("%1-%2x%3-%4.png")
                                      .arg(shot.name)
                                      .arg(size.width())
                                      .arg(size.height())
                                      .arg(brightness == Brightness::Dark ? "dark" : "light"));
                ASSERT_TRUE(page.grab().save(file)) << file.toStdString();
            }
        }
    }
    // The theme is shared by the whole process, so tests that run later would otherwise start in
    // the dark one.
    Theme::instance().setBrightness(Brightness::Light, false);
}

}  // namespace
}  // namespace vellis
