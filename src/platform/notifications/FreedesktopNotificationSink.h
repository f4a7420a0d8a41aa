#pragma once

#include "base/framework/VellisError.h"
#include "platform/notifications/NotificationSink.h"

#include <QDBusConnection>

namespace vellis {

VELLIS_DECLARE_ERROR(NotificationServiceError, VellisError);

// The desktop notification service (org.freedesktop.Notifications) on a D-Bus connection, the
// session bus unless told otherwise. Notifications carry no actions and no hints, so clicking one
// does nothing.
class FreedesktopNotificationSink final : public NotificationSink {
public:
    explicit FreedesktopNotificationSink(QDBusConnection bus = QDBusConnection::sessionBus());

    QCoro::Task<> initialise() override;
    QCoro::Task<quint32> show(quint32 replacesId, QString title, QString body) override;

private:
    QDBusConnection _bus;
};

}  // namespace vellis
