#include "TestSupport.h"
#include "base/framework/ProviderContainer.h"
#include "doubles/FakeNotificationSink.h"
#include "features/capture/notifications/CaptureNotifications.h"
#include "platform/notifications/FreedesktopNotificationSink.h"

#include <QDBusConnection>

#include <gtest/gtest.h>

namespace vellis::testing {

static void PrintTo(const FakeNotificationSink::Shown& shown, std::ostream* out) {
    *out << shown.id << " \"" << shown.title.toStdString() << "\" \"" << shown.body.toStdString() << '"';
}

}  // namespace vellis::testing

namespace vellis {
namespace {

using testing::FakeNotificationSink;
using testing::runTask;
using Shown = FakeNotificationSink::Shown;

class CaptureNotificationsTest : public ::testing::Test {
protected:
    std::shared_ptr<FakeNotificationSink> sink = std::make_shared<FakeNotificationSink>();
    std::shared_ptr<CaptureNotifications> notifications = std::make_shared<CaptureNotifications>(sink);
};

TEST_F(CaptureNotificationsTest, EachNotificationReplacesThePreviousOne) {
    runTask(notifications->showReady("  Groceries  "));
    runTask(notifications->showReady("Standup notes"));
    EXPECT_EQ(sink->visible, (QList<Shown>{{1, "Note ready", "Standup notes"}}));
    runTask(notifications->showFailed());
    EXPECT_EQ(sink->visible,
              (QList<Shown>{{1, "Processing didn’t finish", "Your note couldn’t be processed."}}));
    EXPECT_EQ(sink->initialiseCalls, 1);
}

// Two calls in flight at once must not both show a fresh notification.
TEST_F(CaptureNotificationsTest, OverlappingCallsStillLeaveOneNotificationTheLatest) {
    auto both = [&]() -> QCoro::Task<> {
        QCoro::Task<> first = notifications->showReady("First");
        QCoro::Task<> second = notifications->showReady("Second");
        co_await first;
        co_await second;
    };
    runTask(both());
    EXPECT_EQ(sink->visible, (QList<Shown>{{1, "Note ready", "Second"}}));
}

TEST_F(CaptureNotificationsTest, ABlankTitleShowsTheGenericBody) {
    for (const QString& title : {QString(), QStringLiteral("   \n\t")}) {
        runTask(notifications->showReady(title));
        EXPECT_EQ(sink->visible, (QList<Shown>{{1, "Note ready", "Your note is ready."}}));
    }
}

TEST_F(CaptureNotificationsTest, AFailedSetUpIsTriedAgainOnTheNextUse) {
    sink->failingInitialisations = 1;
    EXPECT_NO_THROW(runTask(notifications->showReady("Lost")));
    EXPECT_TRUE(sink->visible.isEmpty());
    runTask(notifications->showReady("Shown"));
    EXPECT_EQ(sink->visible, (QList<Shown>{{1, "Note ready", "Shown"}}));
    EXPECT_EQ(sink->initialiseCalls, 2);
}

TEST_F(CaptureNotificationsTest, PermissionRequestsSucceedAndSetTheServiceUp) {
    sink->failingInitialisations = 1;
    EXPECT_NO_THROW(runTask(notifications->requestMacosPermission()));
    EXPECT_NO_THROW(runTask(notifications->ensureNotificationPermission()));
    runTask(notifications->showFailed());
    EXPECT_EQ(sink->initialiseCalls, 2);
    EXPECT_EQ(sink->visible.size(), 1);
}

TEST_F(CaptureNotificationsTest, AServiceThatRefusesToShowIsIgnored) {
    sink->refuseShowing = true;
    EXPECT_NO_THROW(runTask(notifications->showReady("Groceries")));
    EXPECT_NO_THROW(runTask(notifications->showFailed()));
    EXPECT_TRUE(sink->visible.isEmpty());
}

// A call still waiting for the service finishes even when its entry is disposed meanwhile.
TEST_F(CaptureNotificationsTest, ACallOutlivesItsEntry) {
    ProviderContainer container;
    container.overrideWith(notificationSinkProvider, std::static_pointer_cast<NotificationSink>(sink));
    QCoro::Task<> showing = container.read(captureNotificationsProvider)->showReady("Groceries");
    container.close();
    runTask(std::move(showing));
    EXPECT_EQ(sink->visible, (QList<Shown>{{1, "Note ready", "Groceries"}}));
}

TEST(CaptureNotificationsWithoutSessionBus, NothingFails) {
    const QDBusConnection nowhere = QDBusConnection::connectToBus(
        QStringLiteral("unix:path=/nonexistent/bus"), QStringLiteral("vellis-test-notifications"));
    auto notifications =
        std::make_shared<CaptureNotifications>(std::make_shared<FreedesktopNotificationSink>(nowhere));
    EXPECT_NO_THROW(runTask(notifications->ensureNotificationPermission()));
    EXPECT_NO_THROW(runTask(notifications->showReady("Groceries")));
    EXPECT_NO_THROW(runTask(notifications->showFailed()));
    QDBusConnection::disconnectFromBus(QStringLiteral("vellis-test-notifications"));
}

}  // namespace
}  // namespace vellis
