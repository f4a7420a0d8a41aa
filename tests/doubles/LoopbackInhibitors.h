#pragma once

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusUnixFileDescriptor>
#include <QList>
#include <QObject>
#include <QSet>
#include <QStringList>

namespace vellis::testing {

// The desktop's inhibitors as services of the test's own on a private bus: what a lock was asked
// with, and which locks are still held. Each answers on a real timer a little later, as a service
// in another process does.
class LoopbackInhibitService : public QObject, protected QDBusContext {
    Q_OBJECT
public:
    // The arguments of every Inhibit call, in order.
    QList<QStringList> requests;
    int answerDelayMs = 20;

    // The locks granted and not given back yet.
    virtual int held() = 0;
    // Whether the service got its name and object on the bus.
    bool onBus() const { return _onBus; }

protected:
    void put(QDBusConnection bus, const QString& service, const QString& path);
    // Sends the answer to the current call after answerDelayMs.
    void answerLater(const QVariant& value);

private:
    bool _onBus = false;
};

// The login manager: Inhibit hands out one end of a pipe, and the lock lasts until every copy of
// that end is closed.
class LoopbackLoginManager final : public LoopbackInhibitService {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")
public:
    explicit LoopbackLoginManager(QDBusConnection bus);
    ~LoopbackLoginManager() override;

    int held() override;

public Q_SLOTS:
    QDBusUnixFileDescriptor Inhibit(const QString& what, const QString& who, const QString& why,
                                    const QString& mode);

private:
    QList<int> _readEnds;
};

// The screen saver: Inhibit hands out a cookie, UnInhibit takes it back.
class LoopbackScreenSaver final : public LoopbackInhibitService {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")
public:
    explicit LoopbackScreenSaver(QDBusConnection bus);

    int held() override { return int(_cookies.size()); }

public Q_SLOTS:
    uint Inhibit(const QString& application, const QString& reason);
    void UnInhibit(uint cookie);

private:
    QSet<uint> _cookies;
    uint _next = 41;
};

}  // namespace vellis::testing
