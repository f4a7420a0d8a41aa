#include "TestSupport.h"
#include "platform/notifications/FreedesktopNotificationSink.h"

#include <QDBusConnection>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace vellis {
namespace {

using testing::runTask;

// A notification server as a desktop runs one: Notify with the id of a shown notification
// replaces it in place; any other id shows a new one.
class FakeNotificationServer : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    struct Shown {
        uint id;
        QString app;
        QString title;
        QString body;
        QStringList actions;
    };
    QList<Shown> visible;

public Q_SLOTS:
    uint Notify(const QString& app, uint replacesId, const QString& icon, const QString& summary,
                const QString& body, const QStringList& actions, const QVariantMap& hints, int timeout) {
        for (Shown& shown : visible) {
            if (replacesId != 0 && shown.id == replacesId) {
                shown = Shown{shown.id, app, summary, body, actions};
                return shown.id;
            }
        }
        visible.append(Shown{_nextId, app, summary, body, actions});
        return _nextId++;
    }
    QString GetServerInformation(QString& vendor, QString& version, QString& specVersion) {
        vendor = QStringLiteral("Tests");
        version = QStringLiteral("1");
        specVersion = QStringLiteral("1.2");
        return QStringLiteral("fake-notifications");
    }

private:
    uint _nextId = 41;
};

// A bus of our own: a dbus-daemon for this test only, so the machine's desktop is never touched.
class PrivateBus {
public:
    PrivateBus() {
        const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        if (daemon.isEmpty()) return;
        _daemon.start(daemon, {"--session", "--nofork", "--print-address=1"});
        if (_daemon.waitForStarted() && _daemon.waitForReadyRead(5000))
            _address = QString::fromUtf8(_daemon.readLine()).trimmed();
    }
    ~PrivateBus() {
        for (const QString& name : _names) QDBusConnection::disconnectFromBus(name);
        _daemon.kill();
        _daemon.waitForFinished();
    }
    bool isRunning() const { return !_address.isEmpty(); }
    QDBusConnection connect(const QString& name) {
        _names << name;
        return QDBusConnection::connectToBus(_address, name);
    }

private:
    QProcess _daemon;
    QString _address;
    QStringList _names;
};

TEST(FreedesktopNotificationSink, WithoutABusSettingUpFails) {
    const QDBusConnection nowhere = QDBusConnection::connectToBus(
        QStringLiteral("unix:path=/nonexistent/bus"), QStringLiteral("vellis-test-no-bus"));
    FreedesktopNotificationSink sink(nowhere);
    EXPECT_THROW(runTask(sink.initialise()), NotificationServiceError);
    EXPECT_THROW(runTask(sink.show(0, "Note ready", "Groceries")), NotificationServiceError);
    QDBusConnection::disconnectFromBus(QStringLiteral("vellis-test-no-bus"));
}

TEST(FreedesktopNotificationSink, ABusWithoutANotificationServerFailsToSetUp) {
    PrivateBus bus;
    if (!bus.isRunning()) GTEST_SKIP() << "no dbus-daemon on this machine";
    FreedesktopNotificationSink sink(bus.connect("vellis-test-empty-bus"));
    EXPECT_THROW(runTask(sink.initialise()), NotificationServiceError);
}

TEST(FreedesktopNotificationSink, ShowingWithTheShownIdReplacesThatNotification) {
    PrivateBus bus;
    if (!bus.isRunning()) GTEST_SKIP() << "no dbus-daemon on this machine";
    FakeNotificationServer server;
    QDBusConnection serving = bus.connect("vellis-test-server");
    ASSERT_TRUE(
        serving.registerObject("/org/freedesktop/Notifications", &server, QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(serving.registerService("org.freedesktop.Notifications"));

    FreedesktopNotificationSink sink(bus.connect("vellis-test-client"));
    runTask(sink.initialise());
    const quint32 first = runTask(sink.show(0, "Note ready", "Groceries"));
    const quint32 second =
        runTask(sink.show(first, "Processing didn’t finish", "Your note couldn’t be processed."));
    EXPECT_EQ(second, first);
    ASSERT_EQ(server.visible.size(), 1);
    EXPECT_EQ(server.visible[0].app, "Vellis");
    EXPECT_EQ(server.visible[0].title, "Processing didn’t finish");
    EXPECT_EQ(server.visible[0].body, "Your note couldn’t be processed.");
    EXPECT_TRUE(server.visible[0].actions.isEmpty());
}

}  // namespace
}  // namespace vellis

#include "FreedesktopNotificationSinkTest.moc"
