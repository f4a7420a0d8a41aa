#include "platform/desktop/DesktopInhibitor.h"

#include "doubles/LoopbackInhibitors.h"

#include "ManualClock.h"
#include "PrivateSessionBus.h"
#include "QtPrinting.h"
#include "TestSupport.h"

#include <QDeadlineTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace vellis {
namespace {

using Kind = DesktopInhibitor::Kind;
using testing::LoopbackInhibitService;
using testing::PrivateSessionBus;

bool waitUntil(const std::function<bool()>& condition, int timeoutMs = 5'000) {
    const QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired()) return false;
        testing::processEvents(1);
    }
    return true;
}

// Each kind of lock against its loopback service on a bus of the test's own.
class DesktopInhibitorTest : public ::testing::TestWithParam<Kind> {
protected:
    DesktopInhibitorTest() { testing::runTask(log.init(folder.path())); }

    void SetUp() override {
        ASSERT_FALSE(bus.address().isEmpty()) << "dbus-run-session did not start a bus";
        if (GetParam() == Kind::sleep)
            service = std::make_unique<testing::LoopbackLoginManager>(serviceConnection);
        else
            service = std::make_unique<testing::LoopbackScreenSaver>(serviceConnection);
        ASSERT_TRUE(service->onBus());
    }

    std::unique_ptr<DesktopInhibitor> makeInhibitor(QDBusConnection connection) {
        return std::make_unique<DesktopInhibitor>(GetParam(), connection,
                                                  QStringLiteral("Creating your note"), log);
    }

    QStringList logged(const QString& event) {
        log.waitForWrites();
        QStringList lines;
        const QString text =
            QString::fromUtf8(testing::readFileBytes(folder.file(EventLog::currentFileName)));
        for (const QString& line : text.split(u'\n', Qt::SkipEmptyParts))
            if (line.section(u' ', 1, 1) == event) lines << line;
        return lines;
    }

    testing::TempFolder folder;
    testing::ManualClock clock;
    EventLog log{clock};
    PrivateSessionBus bus;
    QDBusConnection serviceConnection = bus.connect();
    QDBusConnection clientConnection = bus.connect();
    std::unique_ptr<LoopbackInhibitService> service;
};

TEST_P(DesktopInhibitorTest, HoldsOneLockUntilReleasedAndAsksWithTheReason) {
    auto inhibitor = makeInhibitor(clientConnection);
    inhibitor->release();  // nothing held yet: nothing to give back, nothing asked
    inhibitor->hold();
    inhibitor->hold();
    ASSERT_TRUE(waitUntil([&] { return inhibitor->isHeld(); }));
    inhibitor->hold();
    testing::processEvents(5);
    EXPECT_EQ(service->held(), 1);
    const QStringList expected = GetParam() == Kind::sleep
                                     ? QStringList{"sleep", "Vellis", "Creating your note", "block"}
                                     : QStringList{"Vellis", "Creating your note"};
    EXPECT_EQ(service->requests, QList<QStringList>{expected});

    inhibitor->release();
    EXPECT_FALSE(inhibitor->isHeld());
    EXPECT_TRUE(waitUntil([&] { return service->held() == 0; }));
    inhibitor->release();

    // Held again later: a new lock.
    inhibitor->hold();
    ASSERT_TRUE(waitUntil([&] { return inhibitor->isHeld(); }));
    EXPECT_EQ(service->held(), 1);
    EXPECT_EQ(service->requests.size(), 2);
    EXPECT_TRUE(logged(DesktopInhibitor::unavailableEvent).isEmpty());
}

TEST_P(DesktopInhibitorTest, AReleaseWhileTheDesktopAnswersGivesTheLockBackWhenItArrives) {
    service->answerDelayMs = 60;
    auto inhibitor = makeInhibitor(clientConnection);
    inhibitor->hold();
    ASSERT_TRUE(waitUntil([&] { return service->requests.size() == 1; }));
    inhibitor->release();
    // Asked again and released again while the same answer is still on its way.
    inhibitor->hold();
    inhibitor->release();
    ASSERT_TRUE(waitUntil([&] { return service->held() == 0; }));
    testing::processEvents(5);
    EXPECT_EQ(service->held(), 0);
    EXPECT_FALSE(inhibitor->isHeld());
    EXPECT_EQ(service->requests.size(), 1);

    // A hold that comes back before the answer keeps the lock the answer brings.
    inhibitor->hold();
    inhibitor->release();
    inhibitor->hold();
    ASSERT_TRUE(waitUntil([&] { return inhibitor->isHeld(); }));
    EXPECT_EQ(service->held(), 1);
    EXPECT_EQ(service->requests.size(), 2);
}

TEST_P(DesktopInhibitorTest, AnInhibitorThatEndsGivesItsLockBackEvenOneStillBeingAnswered) {
    auto held = makeInhibitor(clientConnection);
    held->hold();
    ASSERT_TRUE(waitUntil([&] { return held->isHeld(); }));
    held.reset();
    EXPECT_TRUE(waitUntil([&] { return service->held() == 0; }));

    service->answerDelayMs = 60;
    auto asking = makeInhibitor(clientConnection);
    asking->hold();
    ASSERT_TRUE(waitUntil([&] { return service->requests.size() == 2; }));
    asking.reset();
    // The answer arrives for an inhibitor that is gone, and its lock goes straight back.
    testing::processEvents(3);
    QDeadlineTimer answered(200);
    while (!answered.hasExpired()) testing::processEvents(1);
    EXPECT_EQ(service->held(), 0);
}

TEST_P(DesktopInhibitorTest, WithoutTheServiceItLogsOnceAndCarriesOn) {
    service.reset();
    serviceConnection.unregisterService(GetParam() == Kind::sleep ? "org.freedesktop.login1"
                                                                  : "org.freedesktop.ScreenSaver");
    const QString event = QString::fromLatin1(DesktopInhibitor::unavailableEvent);
    auto inhibitor = makeInhibitor(clientConnection);
    inhibitor->hold();
    ASSERT_TRUE(waitUntil([&] { return logged(event).size() == 1; }));
    inhibitor->release();
    inhibitor->hold();
    testing::processEvents(20);
    EXPECT_FALSE(inhibitor->isHeld());
    EXPECT_EQ(logged(event).size(), 1);
    EXPECT_TRUE(logged(event).first().contains("ServiceUnknown")) << logged(event).first().toStdString();

    // No bus at all: the same, once.
    auto busless = makeInhibitor(QDBusConnection(QStringLiteral("no such connection")));
    busless->hold();
    busless->hold();
    EXPECT_FALSE(busless->isHeld());
    EXPECT_EQ(logged(event).size(), 2);
}

INSTANTIATE_TEST_SUITE_P(Kinds, DesktopInhibitorTest, ::testing::Values(Kind::sleep, Kind::screen),
                         [](const auto& info) { return info.param == Kind::sleep ? "Sleep" : "Screen"; });

}  // namespace
}  // namespace vellis
