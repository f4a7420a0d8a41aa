#include "platform/notifications/FreedesktopNotificationSink.h"

#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QStringList>
#include <QVariantMap>

#include <QCoro/QCoroDBusPendingCall>

namespace vellis {
namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");
const QString kAppName = QStringLiteral("Vellis");
const QString kDefaultActionKey = QStringLiteral("default");
// The server's default expiry.
constexpr int kDefaultTimeout = -1;

}  // namespace

FreedesktopNotificationSink::FreedesktopNotificationSink(QDBusConnection bus) : _bus(std::move(bus)) {
    // Subscribed through the service's name, so only its owner's signals arrive: another client
    // of the bus cannot click our notifications for the person.
    _bus.connect(kService, kPath, kInterface, QStringLiteral("ActionInvoked"), this,
                 SLOT(onActionInvoked(uint, QString)));
}

QCoro::Task<> FreedesktopNotificationSink::initialise() {
    if (!_bus.isConnected()) throw NotificationServiceError(QStringLiteral("no session bus"));
    // Asking the server who it is proves that one runs (or can be started) on this bus.
    QDBusMessage ask =
        QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("GetServerInformation"));
    const QDBusPendingCall asking = _bus.asyncCall(ask);
    const QDBusMessage answer = co_await asking;
    if (answer.type() == QDBusMessage::ErrorMessage)
        throw NotificationServiceError(
            QStringLiteral("no notification service: %1").arg(answer.errorMessage()));
}

QCoro::Task<quint32> FreedesktopNotificationSink::show(quint32 replacesId, NotificationContent content) {
    QStringList actions;
    if (content.defaultAction) actions << kDefaultActionKey << *content.defaultAction;
    QVariantMap hints;
    if (content.percent) hints.insert(QStringLiteral("value"), *content.percent);
    QDBusMessage notify =
        QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Notify"));
    notify << kAppName << replacesId << QString() << content.title << content.body << actions << hints
           << kDefaultTimeout;
    const QDBusPendingCall showing = _bus.asyncCall(notify);
    const QDBusMessage answer = co_await showing;
    if (answer.type() == QDBusMessage::ErrorMessage)
        throw NotificationServiceError(QStringLiteral("notification refused: %1").arg(answer.errorMessage()));
    if (answer.arguments().isEmpty())
        throw NotificationServiceError(QStringLiteral("notification answer is empty"));
    co_return answer.arguments().first().toUInt();
}

QCoro::Task<> FreedesktopNotificationSink::close(quint32 id) {
    QDBusMessage closing =
        QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("CloseNotification"));
    closing << id;
    const QDBusPendingCall call = _bus.asyncCall(closing);
    const QDBusMessage answer = co_await call;
    if (answer.type() == QDBusMessage::ErrorMessage)
        throw NotificationServiceError(
            QStringLiteral("closing the notification failed: %1").arg(answer.errorMessage()));
}

void FreedesktopNotificationSink::onActionInvoked(uint id, const QString& actionKey) {
    if (actionKey == kDefaultActionKey) Q_EMIT activated(id);
}

}  // namespace vellis
