/*
 * Checks a desktop notification sink against three surroundings: no bus at all, a bus without a
 * notification server, and a private bus with a loopback server that records what it receives.
 * Calls go out through the sink as tasks run to completion, and the tests then look at the
 * server's lists of visible and closed notifications. Clicks travel the other way, as bus signals
 * that the sink turns into its own Qt signal. The sink has to be initialised after the server is
 * on the bus.
 */
#include "PrivateSessionBus.h"
#include "TestSupport.h"
#include "doubles/LoopbackNotificationServer.h"
#include "platform/notifications/FreedesktopNotificationSink.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QElapsedTimer>

#include <gtest/gtest.h>

namespace vellis {
namespace {

using testing::LoopbackNotificationServer;
using testing::PrivateSessionBus;
using testing::runTask;

TEST(FreedesktopNotificationSink, WithoutABusSettingUpFails) {
    // The path names no socket, so this connection is never established. It is registered under
    // its name all the same, which is why the test ends by disconnecting that name.
    const QDBusConnection nowhere = QDBusConnection::connectToBus(
        QStringLiteral("unix:path=/nonexistent/bus"), QStringLiteral("vellis-test-no-bus"));
    FreedesktopNotificationSink sink(nowhere);
    EXPECT_THROW(runTask(sink.initialise()), NotificationServiceError);
    // Showing and closing report the same error type as setting up, so a caller that went on after
    // a failed start still gets an exception and not a silent loss.
    EXPECT_THROW(runTask(sink.show(0, {"Note ready", "Groceries"})), NotificationServiceError);
    EXPECT_THROW(runTask(sink.close(7)), NotificationServiceError);
    QDBusConnection::disconnectFromBus(QStringLiteral("vellis-test-no-bus"));
}

TEST(FreedesktopNotificationSink, ABusWithoutANotificationServerFailsToSetUp) {
    PrivateSessionBus bus;
    if (bus.address().isEmpty()) GTEST_SKIP() << "no private session bus on this machine";
    FreedesktopNotificationSink sink(bus.connect());
    EXPECT_THROW(runTask(sink.initialise()), NotificationServiceError);
}

class FreedesktopNotificationSinkOnABus : public ::testing::Test {
protected:
    void SetUp() override {
        if (bus.address().isEmpty()) GTEST_SKIP() << "no private session bus on this machine";
        // The server must be on the bus first: initialise throws when no notification server is
        // there. Server and sink each get a connection of their own, so the calls really cross the
        // bus.
        ASSERT_TRUE(server.serveOn(bus.connect()));
        sink = std::make_unique<FreedesktopNotificationSink>(bus.connect());
        runTask(sink->initialise());
    }

    PrivateSessionBus bus;
    LoopbackNotificationServer server;
    // Declared last and so destroyed first, while the server and the bus still exist.
    std::unique_ptr<FreedesktopNotificationSink> sink;
};

TEST_F(FreedesktopNotificationSinkOnABus, ShowingWithTheShownIdReplacesThatNotification) {
    const quint32 first = runTask(sink->show(0, {"Note ready", "Groceries"}));
    // An id of 0 asks for a new notification; passing the id returned earlier replaces that one,
    // so the id stays and the server still shows a single entry.
    const quint32 second =
        runTask(sink->show(first, {"Processing didn’t finish", "Your note couldn’t be processed."}));
    EXPECT_EQ(second, first);
    ASSERT_EQ(server.visible.size(), 1);
    EXPECT_EQ(server.visible[0].app, "Vellis");
    EXPECT_EQ(server.visible[0].title, "Processing didn’t finish");
    EXPECT_EQ(server.visible[0].body, "Your note couldn’t be processed.");
    EXPECT_TRUE(server.visible[0].actions.isEmpty());
    EXPECT_TRUE(server.visible[0].hints.isEmpty());
}

TEST_F(FreedesktopNotificationSinkOnABus, ProgressAndADefaultActionTravelAsTheServiceReadsThem) {
    const quint32 id = runTask(sink->show(0, {"Downloading", "Model  ·  40%", 40, QStringLiteral("Open")}));
    ASSERT_EQ(server.visible.size(), 1);
    EXPECT_EQ(server.visible[0].id, id);
    // Actions are a flat list of key and label in turn: "default" is the key that comes back on a
    // click, "Open" the label shown.
    EXPECT_EQ(server.visible[0].actions, (QStringList{"default", "Open"}));
    EXPECT_EQ(server.visible[0].hints.value("value"), QVariant(40));

    runTask(sink->close(id));
    EXPECT_TRUE(server.visible.isEmpty());
    EXPECT_EQ(server.closed, (QList<uint>{id}));
}

// Only the service's own default action counts as a click: any client of the bus can send the
// same signal, and that must not reach the program.
TEST_F(FreedesktopNotificationSinkOnABus, OnlyTheServicesDefaultActionIsReportedAsAClick) {
    QList<quint32> clicked;
    QObject::connect(sink.get(), &NotificationSink::activated, [&](quint32 id) { clicked << id; });
    const quint32 id = runTask(sink->show(0, {"Downloading", "Model", 0, QStringLiteral("Open")}));

    QDBusConnection stranger = bus.connect();
    QDBusMessage forged = QDBusMessage::createSignal("/org/freedesktop/Notifications",
                                                     "org.freedesktop.Notifications", "ActionInvoked");
    forged << uint(id) << QStringLiteral("default");
    ASSERT_TRUE(stranger.send(forged));
    // Once the bus has answered the stranger, it has passed the forged signal on; once it has
    // answered the sink's own call after that, the sink has received it.
    stranger.call(QDBusMessage::createMethodCall("org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                 "org.freedesktop.DBus", "GetId"));
    // Initialising again serves here as a round trip to the bus.
    runTask(sink->initialise());
    testing::processEvents();
    EXPECT_TRUE(clicked.isEmpty());

    server.invokeAction(id, "snooze");
    server.invokeAction(id, "default");
    QElapsedTimer waited;
    waited.start();
    // The action signals arrive asynchronously, so events are processed until a click is reported,
    // for five seconds at most.
    while (clicked.isEmpty() && waited.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    EXPECT_EQ(clicked, (QList<quint32>{id}));
}

}  // namespace
}  // namespace vellis
