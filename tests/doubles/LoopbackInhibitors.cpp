#include "doubles/LoopbackInhibitors.h"

#include <QDBusMessage>
#include <QTimer>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace vellis::testing {

void LoopbackInhibitService::put(QDBusConnection bus, const QString& service, const QString& path) {
    _onBus = bus.registerObject(path, this, QDBusConnection::ExportAllSlots) && bus.registerService(service);
}

void LoopbackInhibitService::answerLater(const QVariant& value) {
    setDelayedReply(true);
    QDBusMessage answer = message().createReply(value);
    QTimer::singleShot(answerDelayMs, this, [bus = connection(), answer] { bus.send(answer); });
}

LoopbackLoginManager::LoopbackLoginManager(QDBusConnection bus) {
    put(bus, QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"));
}

LoopbackLoginManager::~LoopbackLoginManager() {
    for (const int end : _readEnds) ::close(end);
}

QDBusUnixFileDescriptor LoopbackLoginManager::Inhibit(const QString& what, const QString& who,
                                                      const QString& why, const QString& mode) {
    requests.append({what, who, why, mode});
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) {
        sendErrorReply(QDBusError::Failed, QStringLiteral("no pipe"));
        return {};
    }
    _readEnds.append(ends[0]);
    // The answer carries its own copy of the write end; ours goes at once.
    answerLater(QVariant::fromValue(QDBusUnixFileDescriptor(ends[1])));
    ::close(ends[1]);
    return {};
}

int LoopbackLoginManager::held() {
    // A read end whose write ends are all closed reads end of file.
    for (qsizetype i = _readEnds.size() - 1; i >= 0; --i) {
        pollfd check{_readEnds[i], POLLIN, 0};
        char byte;
        if (::poll(&check, 1, 0) == 1 && ::read(_readEnds[i], &byte, 1) == 0) {
            ::close(_readEnds[i]);
            _readEnds.removeAt(i);
        }
    }
    return int(_readEnds.size());
}

LoopbackScreenSaver::LoopbackScreenSaver(QDBusConnection bus) {
    put(bus, QStringLiteral("org.freedesktop.ScreenSaver"), QStringLiteral("/org/freedesktop/ScreenSaver"));
}

uint LoopbackScreenSaver::Inhibit(const QString& application, const QString& reason) {
    requests.append({application, reason});
    const uint cookie = _next++;
    _cookies.insert(cookie);
    answerLater(QVariant::fromValue(cookie));
    return 0;
}

void LoopbackScreenSaver::UnInhibit(uint cookie) {
    _cookies.remove(cookie);
}

}  // namespace vellis::testing
