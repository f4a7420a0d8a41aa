#pragma once

#include "base/framework/Provider.h"
#include "core/pipeline/audio/AsyncEvent.h"
#include "platform/notifications/NotificationSink.h"

#include <QString>

#include <QCoro/QCoroTask>

#include <memory>

namespace vellis {

// The notifications that announce the end of a capture processed while the user was away. Each
// one replaces the previous one, so at most one is ever shown. The service is set up on first
// use; a failed set-up is tried again on the next use, and until it succeeds the notifications
// are dropped. Calls run one after another in the order they were made.
class CaptureNotifications : public std::enable_shared_from_this<CaptureNotifications> {
public:
    explicit CaptureNotifications(std::shared_ptr<NotificationSink> sink);

    // "Note ready" with the note's title, or "Your note is ready." for a blank one.
    QCoro::Task<> showReady(QString title);
    // "Processing didn’t finish".
    QCoro::Task<> showFailed();
    // Sets the service up. The desktop asks no permission for notifications, so this always
    // succeeds; a service that is missing is tried again on the next use.
    QCoro::Task<> requestMacosPermission();
    QCoro::Task<> ensureNotificationPermission();

private:
    QCoro::Task<> show(QString title, QString body);
    QCoro::Task<bool> ensureInitialised();

    std::shared_ptr<NotificationSink> _sink;
    bool _initialised = false;
    quint32 _shownId = 0;  // the notification the next one replaces
    bool _busy = false;
    AsyncEvent _turnEnded;
};

// The system's notification service: the desktop one on the session bus.
extern const Provider<NotificationSink> notificationSinkProvider;
extern const Provider<CaptureNotifications> captureNotificationsProvider;

}  // namespace vellis
