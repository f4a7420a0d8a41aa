#pragma once

#include "base/framework/VellisError.h"
#include "platform/notifications/NotificationSink.h"

#include <QDBusConnection>

namespace vellis {

VELLIS_DECLARE_ERROR(NotificationServiceError, VellisError);

// The desktop notification service (org.freedesktop.Notifications) on a D-Bus connection, the
// session bus unless told otherwise. A progress bar travels as the widely read "value" hint; a
// default action as the action "default", whose invocation the service reports back.
class FreedesktopNotificationSink final : public NotificationSink {
    Q_OBJECT

public:
    explicit FreedesktopNotificationSink(QDBusConnection bus = QDBusConnection::sessionBus());

    QCoro::Task<> initialise() override;
    QCoro::Task<quint32> show(quint32 replacesId, NotificationContent content) override;
    QCoro::Task<> close(quint32 id) override;

private Q_SLOTS:
    void onActionInvoked(uint id, const QString& actionKey);

private:
    QDBusConnection _bus;
};

}  // namespace vellis
