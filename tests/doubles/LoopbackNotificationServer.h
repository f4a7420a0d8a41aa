#pragma once

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

#include <functional>

namespace vellis::testing {

// A notification server as a desktop runs one, serving org.freedesktop.Notifications on a bus of
// the test's own. Notify with the id of a shown notification replaces it in place; any other id
// shows a new one. Every call is answered `answerDelayMs` later, as a real server answers over
// the bus, or, while answers are held, only once the test lets them go; a call takes effect when
// it is answered.
class LoopbackNotificationServer : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    struct Shown {
        uint id;
        QString app;
        QString title;
        QString body;
        QStringList actions;
        QVariantMap hints;
    };

    // Serves on `connection` under the well-known name; false when that failed.
    bool serveOn(QDBusConnection connection);
    // What the person clicking the notification makes the server say.
    void invokeAction(uint id, const QString& actionKey);
    // Answers every held call, in the order they came.
    void releaseAnswers();

    int answerDelayMs = 20;
    bool holdAnswers = false;
    int heldAnswers() const { return static_cast<int>(_held.size()); }
    QList<Shown> visible;
    QList<Shown> notified;  // every Notify in the order answered
    QList<uint> closed;

public Q_SLOTS:
    uint Notify(const QString& app, uint replacesId, const QString& icon, const QString& summary,
                const QString& body, const QStringList& actions, const QVariantMap& hints, int timeout);
    void CloseNotification(uint id);
    QString GetServerInformation(QString& vendor, QString& version, QString& specVersion);

private:
    // Takes effect and sends the reply later.
    void answer(QDBusMessage reply, std::function<void()> effect);

    QDBusConnection _connection{QString()};
    QList<std::function<void()>> _held;
    uint _nextId = 41;
};

}  // namespace vellis::testing
