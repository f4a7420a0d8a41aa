#include "doubles/LoopbackNotificationServer.h"

#include <QTimer>

#include <algorithm>

namespace vellis::testing {
namespace {

const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");

}  // namespace

bool LoopbackNotificationServer::serveOn(QDBusConnection connection) {
    _connection = connection;
    return _connection.registerObject(kPath, this, QDBusConnection::ExportAllSlots) &&
           _connection.registerService(kInterface);
}

void LoopbackNotificationServer::invokeAction(uint id, const QString& actionKey) {
    QDBusMessage signal = QDBusMessage::createSignal(kPath, kInterface, QStringLiteral("ActionInvoked"));
    signal << id << actionKey;
    _connection.send(signal);
}

void LoopbackNotificationServer::releaseAnswers() {
    holdAnswers = false;
    const QList<std::function<void()>> held = std::exchange(_held, {});
    for (const auto& send : held) send();
}

void LoopbackNotificationServer::answer(QDBusMessage reply, std::function<void()> effect) {
    setDelayedReply(true);
    auto send = [this, reply, effect] {
        if (effect) effect();
        _connection.send(reply);
    };
    if (holdAnswers)
        _held.append(send);
    else
        QTimer::singleShot(answerDelayMs, this, send);
}

uint LoopbackNotificationServer::Notify(const QString& app, uint replacesId, const QString& icon,
                                        const QString& summary, const QString& body,
                                        const QStringList& actions, const QVariantMap& hints, int timeout) {
    const bool replaces = std::any_of(visible.begin(), visible.end(), [&](const Shown& shown) {
        return replacesId != 0 && shown.id == replacesId;
    });
    const uint id = replaces ? replacesId : _nextId++;
    const Shown shown{id, app, summary, body, actions, hints};
    answer(message().createReply(id), [this, shown] {
        notified.append(shown);
        const auto same =
            std::find_if(visible.begin(), visible.end(), [&](const Shown& s) { return s.id == shown.id; });
        if (same != visible.end())
            *same = shown;
        else
            visible.append(shown);
    });
    return 0;
}

void LoopbackNotificationServer::CloseNotification(uint id) {
    answer(message().createReply(), [this, id] {
        closed.append(id);
        visible.removeIf([id](const Shown& shown) { return shown.id == id; });
    });
}

QString LoopbackNotificationServer::GetServerInformation(QString& vendor, QString& version,
                                                         QString& specVersion) {
    QDBusMessage reply = message().createReply();
    reply << QStringLiteral("loopback-notifications") << QStringLiteral("Tests") << QStringLiteral("1")
          << QStringLiteral("1.2");
    answer(reply, nullptr);
    return {};
}

}  // namespace vellis::testing
