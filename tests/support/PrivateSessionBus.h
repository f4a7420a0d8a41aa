#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QList>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

namespace vellis::testing {

// A session bus of the test's own, from dbus-run-session, so the desktop's bus is never touched.
// The session ends with this object, or with the test process however it ends: it lasts as long
// as its standard input stays open.
class PrivateSessionBus {
public:
    PrivateSessionBus();
    ~PrivateSessionBus();
    PrivateSessionBus(const PrivateSessionBus&) = delete;
    PrivateSessionBus& operator=(const PrivateSessionBus&) = delete;

    // Empty when the bus could not be started.
    QString address() const { return _address; }
    // A new connection to the bus, closed with the bus.
    QDBusConnection connect();

private:
    QProcess _session;
    QString _address;
    QStringList _connections;
};

// Another program on the bus: it asks with blocking calls from a thread of its own, as a separate
// process would, while the test's thread keeps serving the objects it exported. Each call waits
// for its answer with the test thread's event loop running.
class BusClient {
public:
    BusClient(QDBusConnection connection, QString service, QString path);

    // The property as a QDBusInterface reads it; invalid when the read failed.
    QVariant property(const QString& interface, const QString& name) const;
    // The error of setting the property; empty when it was set.
    QString setProperty(const QString& interface, const QString& name, const QVariant& value) const;
    // An empty interface leaves it to the object to find the method by its name alone.
    QDBusMessage call(const QString& interface, const QString& method,
                      const QVariantList& arguments = {}) const;
    // The object's introspection data.
    QString introspect() const;

private:
    QVariant onClientThread(std::function<QVariant()> work) const;

    QDBusConnection _connection;
    QString _service;
    QString _path;
};

// The signals one object sends on the bus, in the order they arrived.
class BusSignalRecorder : public QObject {
    Q_OBJECT
public:
    // Records `interface`.`name` sent by `service` at `path`; false when the bus refused the match.
    bool listen(QDBusConnection connection, const QString& service, const QString& path,
                const QString& interface, const QString& name);

    QList<QDBusMessage> received;

public Q_SLOTS:
    void record(const QDBusMessage& message) { received.append(message); }
};

}  // namespace vellis::testing
