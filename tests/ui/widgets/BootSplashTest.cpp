#include "ui/theme/Theme.h"
#include "ui/widgets/BootSplash.h"

#include "ManualClock.h"
#include "TestSupport.h"

#include <QPromise>
#include <QPushButton>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

namespace vellis {
namespace {

// Records when the splash starts to fade and when it is gone, in milliseconds since it appeared.
class BootSplashTest : public ::testing::Test {
protected:
    void SetUp() override {
        window.resize(800, 600);
        window.show();
        begin();
    }
    void begin() {
        start = clock.nowMs();
        fadeAt = goneAt = -1;
        splash = new BootSplash(&window, clock);
        QObject::connect(splash, &BootSplash::fadeStarted, [this] { fadeAt = clock.nowMs() - start; });
        QObject::connect(splash, &BootSplash::gone, [this] { goneAt = clock.nowMs() - start; });
    }
    // Walks time forward in small frames, as the event loop would.
    void runUntil(qint64 ms) {
        while (clock.nowMs() - start < ms) clock.advance(10);
    }

    testing::ManualClock clock;
    QWidget window;
    BootSplash* splash = nullptr;
    qint64 start = 0;
    qint64 fadeAt = -1;
    qint64 goneAt = -1;
};

TEST_F(BootSplashTest, FadeStartsWhenBothTheMinimumAndTheRepositoryAreDone) {
    struct Case {
        const char* name;
        qint64 loadedAt;  // -1: never
        qint64 fade;
        qint64 gone;
    } cases[] = {
        {"fast database: the minimum holds it", 100, 450, 770},
        {"one second: right after that frame", 1000, 1000, 1320},
        {"never: the limit ends the wait", -1, 2500, 2820},
    };
    delete splash;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        begin();
        if (c.loadedAt >= 0) {
            runUntil(c.loadedAt);
            splash->repositoryLoaded();
        }
        runUntil(3000);
        EXPECT_EQ(fadeAt, c.fade);
        EXPECT_EQ(goneAt, c.gone);
        EXPECT_FALSE(splash->isShowing());
        EXPECT_FALSE(splash->isVisible());
        delete splash;
    }
    splash = nullptr;
}

TEST_F(BootSplashTest, AFailedOpeningEndsTheWaitLikeASuccessfulOne) {
    QPromise<void> opening;
    splash->watchRepository(opening.future());
    runUntil(600);
    EXPECT_EQ(fadeAt, -1);
    opening.start();
    opening.setException(std::make_exception_ptr(std::runtime_error("cannot open")));
    opening.finish();
    testing::processEvents();
    runUntil(700);
    EXPECT_EQ(fadeAt, 600);
}

class PaintCounter : public QWidget {
public:
    using QWidget::QWidget;
    int paints = 0;

protected:
    void paintEvent(QPaintEvent*) override { ++paints; }
};

// The splash is the whole first frame: while it is opaque the views beneath it are not painted at
// all; once it fades they show through it.
TEST_F(BootSplashTest, NothingBeneathIsPaintedUntilItFades) {
    auto* beneath = new PaintCounter(&window);
    beneath->setGeometry(window.rect());
    beneath->show();
    testing::processEvents();
    ASSERT_TRUE(window.windowHandle()->isExposed());
    window.repaint();
    EXPECT_EQ(beneath->paints, 0);

    splash->repositoryLoaded();
    runUntil(500);  // fading now
    ASSERT_FALSE(splash->isOpaque());
    window.repaint();
    EXPECT_GT(beneath->paints, 0);
}

TEST_F(BootSplashTest, TakesEveryClickUntilGoneAlsoWhileFading) {
    int clicks = 0;
    auto* button = new QPushButton("Under", &window);
    button->setGeometry(10, 10, 100, 40);
    button->show();
    splash->raise();
    QObject::connect(button, &QPushButton::clicked, [&] { ++clicks; });
    auto clickButton = [&] {
        QWidget* target = window.childAt(QPoint(30, 30));
        QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(&window, QPoint(30, 30)));
    };
    clickButton();
    splash->repositoryLoaded();
    runUntil(500);  // fading now
    ASSERT_FALSE(splash->isOpaque());
    clickButton();
    EXPECT_EQ(clicks, 0);
    runUntil(800);
    clickButton();
    EXPECT_EQ(clicks, 1);
}

TEST_F(BootSplashTest, IsDarkWhateverTheThemeAndCancelsItsTimersWhenDisposed) {
    Theme::instance().setBrightness(Brightness::Light, false);
    const QImage shot = splash->grab().toImage();
    // The grain is faint and sparse: most of the page is the dark paper itself.
    int paper = 0;
    for (int x = 0; x < shot.width(); ++x) paper += (shot.pixel(x, 10) & 0xFFFFFF) == 0x16130F ? 1 : 0;
    EXPECT_GT(paper, shot.width() / 2);
    EXPECT_GT(clock.activeTimerCount(), 0);
    delete splash;
    EXPECT_EQ(clock.activeTimerCount(), 0);
}

}  // namespace
}  // namespace vellis
