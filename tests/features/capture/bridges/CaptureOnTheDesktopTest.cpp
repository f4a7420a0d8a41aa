#include "PrivateSessionBus.h"
#include "base/framework/NotificationOpenHook.h"
#include "doubles/LoopbackInhibitors.h"
#include "features/capture/CaptureControllerFixture.h"
#include "features/capture/bridges/ProcessingService.h"
#include "platform/channels/DesktopChannelHost.h"
#include "platform/desktop/TrayRecordingIndicatorView.h"

#include <QAction>

#include <QVariantMap>

namespace vellis::testing {
namespace {

void sendAction(const QString& action) {
    runTask(FakeChannelHost::sendIn("app.vellis/recording", "action", QVariantMap{{"action", action}}));
}

// A capture whose recording and processing channels reach the program's own desktop host, and
// through it the login manager and the screen saver, both loopback services on a private bus, and
// the tray item of the recording indicator.
class CaptureOnTheDesktopTest : public CaptureControllerFixture {
protected:
    void SetUp() override {
        ASSERT_FALSE(bus.address().isEmpty()) << "dbus-run-session did not start a bus";
        ASSERT_TRUE(loginManager.onBus());
        ASSERT_TRUE(screenSaver.onBus());
        DesktopServices desktop;
        const auto inhibitor = [&](DesktopInhibitor::Kind kind) {
            return std::make_shared<DesktopInhibitor>(kind, hostConnection, QStringLiteral("test"), log);
        };
        desktop.keepAwake = inhibitor(DesktopInhibitor::Kind::sleep);
        desktop.keepScreenOn = inhibitor(DesktopInhibitor::Kind::screen);
        desktop.recordingScreen = inhibitor(DesktopInhibitor::Kind::screen);
        auto view = std::make_unique<TrayRecordingIndicatorView>();
        tray = view.get();
        desktop.indicator = std::make_shared<RecordingIndicator>(std::move(view), clock, clock, log);
        host->desktop = std::make_shared<DesktopChannelHost>(systemDeviceStatsSources(), desktop);
    }

    PrivateSessionBus bus;
    QDBusConnection serviceConnection = bus.connect();
    QDBusConnection hostConnection = bus.connect();
    LoopbackLoginManager loginManager{serviceConnection};
    LoopbackScreenSaver screenSaver{serviceConnection};
    TrayRecordingIndicatorView* tray = nullptr;
};

TEST_F(CaptureOnTheDesktopTest, TheScreenStaysOnWhileRecordingAndTheMachineAwakeWhileProcessingAway) {
    enum class End { done, failed, discarded };
    struct Case {
        const char* name;
        End end;
    };
    const Case cases[] = {{"done", End::done}, {"failed", End::failed}, {"discarded", End::discarded}};
    script->chunks = chunksOf(voicedPcm(1));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        loginManager.requests.clear();
        screenSaver.requests.clear();
        if (c.end != End::done) {
            placeModels();
            speech.answers = {""};
        }
        speech.holdRequests = c.end == End::discarded;
        begin();
        ASSERT_TRUE(waitUntil([&] { return screenSaver.held() == 1; }));
        EXPECT_EQ(screenSaver.requests.size(), 1);
        EXPECT_EQ(loginManager.held(), 0);
        deliverAll();

        // Stopped from the indicator: processing goes on away from the capture view.
        sendAction("stop");
        ASSERT_TRUE(waitUntil([&] { return loginManager.requests.size() == 1; }));
        if (c.end == End::discarded) {
            ASSERT_TRUE(waitUntil([&] { return loginManager.held() == 1; }));
            runTask(capture->discard());
            speech.holdRequests = false;
            speech.answer.fire();
        } else {
            ASSERT_TRUE(waitUntil([&] {
                return capture->state().stage ==
                       (c.end == End::done ? CaptureStage::done : CaptureStage::error);
            }));
        }
        EXPECT_TRUE(waitUntil([&] { return loginManager.held() == 0 && screenSaver.held() == 0; }));
        processEvents(10);
        EXPECT_EQ(loginManager.held(), 0);
        EXPECT_EQ(screenSaver.held(), 0);
        EXPECT_EQ(loginManager.requests.size(), 1);
    }
}

TEST_F(CaptureOnTheDesktopTest, ACancelledRecordingGivesTheScreenBackAndLeavesTheTray) {
    script->chunks = chunksOf(voicedPcm(1));
    begin();
    ASSERT_TRUE(waitUntil([&] { return screenSaver.held() == 1; }));
    EXPECT_TRUE(tray->trayItem().isVisible());
    runTask(capture->discard());
    EXPECT_TRUE(waitUntil([&] { return screenSaver.held() == 0; }));
    EXPECT_FALSE(tray->trayItem().isVisible());
    EXPECT_TRUE(loginManager.requests.isEmpty());
}

TEST_F(CaptureOnTheDesktopTest, TheTrayItemShowsTheRecordingAndItsActionsReachTheCapture) {
    int opened = 0;
    NotificationOpenHook::set([&] { ++opened; });
    script->chunks = chunksOf(voicedPcm(1));
    begin();
    ASSERT_TRUE(waitUntil([&] { return tray->trayItem().isVisible(); }));
    EXPECT_EQ(tray->trayItem().toolTip(), "Recording 0:00");
    clock.advance(5'000);
    EXPECT_EQ(tray->trayItem().toolTip(), "Recording 0:05");

    tray->pauseResumeAction()->trigger();
    ASSERT_TRUE(waitUntil(
        [&] { return capture->state().paused && tray->trayItem().toolTip().startsWith("Paused"); }));
    EXPECT_EQ(tray->trayItem().toolTip(), "Paused 0:05");
    EXPECT_EQ(tray->pauseResumeAction()->text(), "Resume");
    clock.advance(3'000);
    EXPECT_EQ(tray->trayItem().toolTip(), "Paused 0:05");

    tray->pauseResumeAction()->trigger();
    ASSERT_TRUE(waitUntil([&] { return !capture->state().paused; }));
    EXPECT_TRUE(waitUntil([&] { return tray->pauseResumeAction()->text() == "Pause"; }));

    tray->openAction()->trigger();
    EXPECT_TRUE(waitUntil([&] { return opened == 1; }));
    EXPECT_EQ(capture->state().stage, CaptureStage::recording);

    deliverAll();
    tray->stopAction()->trigger();
    ASSERT_TRUE(waitUntil([&] { return capture->state().stage == CaptureStage::done; }));
    EXPECT_FALSE(tray->trayItem().isVisible());
    NotificationOpenHook::clear();
}

TEST_F(CaptureOnTheDesktopTest, TheCaptureViewKeepsTheScreenOnUntilItLetsGo) {
    runTask(ProcessingService::keepScreenOn(true));
    runTask(ProcessingService::keepScreenOn(true));
    ASSERT_TRUE(waitUntil([&] { return screenSaver.held() == 1; }));
    runTask(ProcessingService::keepScreenOn(false));
    EXPECT_TRUE(waitUntil([&] { return screenSaver.held() == 0; }));
    runTask(ProcessingService::keepScreenOn(false));
    EXPECT_EQ(screenSaver.requests.size(), 1);
    EXPECT_EQ(loginManager.held(), 0);
}

}  // namespace
}  // namespace vellis::testing
