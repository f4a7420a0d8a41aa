#include "PrivateSessionBus.h"

#include <QDBusInterface>
#include <QDBusReply>
#include <QEventLoop>
#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrentRun>

#include <atomic>

namespace vellis::testing {

PrivateSessionBus::PrivateSessionBus() {
    // The shell prints the session's address, then holds it open until its input closes.
    _session.start(QStringLiteral("dbus-run-session"),
                   {QStringLiteral("--"), QStringLiteral("sh"), QStringLiteral("-c"),
                    QStringLiteral("printf '%s\\n' \"$DBUS_SESSION_BUS_ADDRESS\"; exec cat >/dev/null")});
    if (!_session.waitForStarted(20000)) return;
    while (!_session.canReadLine())
        if (!_session.waitForReadyRead(20000)) return;
    _address = QString::fromUtf8(_session.readLine()).trimmed();
}

PrivateSessionBus::~PrivateSessionBus() {
    for (const QString& name : _connections) QDBusConnection::disconnectFromBus(name);
    _session.closeWriteChannel();
    if (!_session.waitForFinished(5000)) {
        _session.kill();
        _session.waitForFinished();
    }
}

QDBusConnection PrivateSessionBus::connect() {
    static std::atomic<int> made{0};
    const QString name = QStringLiteral("vellis-test-bus-%1").arg(++made);
    _connections << name;
    return QDBusConnection::connectToBus(_address, name);
}

BusClient::BusClient(QDBusConnection connection, QString service, QString path)
    : _connection(std::move(connection)), _service(std::move(service)), _path(std::move(path)) {}

QVariant BusClient::onClientThread(std::function<QVariant()> work) const {
    QFutureWatcher<QVariant> watcher;
    QEventLoop loop;
    QObject::connect(&watcher, &QFutureWatcher<QVariant>::finished, &loop, &QEventLoop::quit);
    watcher.setFuture(QtConcurrent::run(std::move(work)));
    if (!watcher.isFinished()) loop.exec();
    return watcher.result();
}

QVariant BusClient::property(const QString& interface, const QString& name) const {
    return onClientThread([=, this] {
        QDBusInterface remote(_service, _path, interface, _connection);
        return remote.property(name.toLatin1().constData());
    });
}

QString BusClient::setProperty(const QString& interface, const QString& name, const QVariant& value) const {
    return onClientThread([=, this] {
               QDBusInterface properties(_service, _path, QStringLiteral("org.freedesktop.DBus.Properties"),
                                         _connection);
               const QDBusMessage answer = properties.call(QStringLiteral("Set"), interface, name,
                                                           QVariant::fromValue(QDBusVariant(value)));
               return QVariant(answer.type() == QDBusMessage::ErrorMessage ? answer.errorName() : QString());
           })
        .toString();
}

QDBusMessage BusClient::call(const QString& interface, const QString& method,
                             const QVariantList& arguments) const {
    return onClientThread([=, this] {
               // A bare message, not a QDBusInterface: it goes out whether or not the object says
               // it has such a method, as any program on the bus may send it.
               QDBusMessage message = QDBusMessage::createMethodCall(_service, _path, interface, method);
               message.setArguments(arguments);
               return QVariant::fromValue(_connection.call(message, QDBus::Block));
           })
        .value<QDBusMessage>();
}

QString BusClient::introspect() const {
    return call(QStringLiteral("org.freedesktop.DBus.Introspectable"), QStringLiteral("Introspect"))
        .arguments()
        .value(0)
        .toString();
}

bool BusSignalRecorder::listen(QDBusConnection connection, const QString& service, const QString& path,
                               const QString& interface, const QString& name) {
    return connection.connect(service, path, interface, name, this, SLOT(record(QDBusMessage)));
}

}  // namespace vellis::testing
