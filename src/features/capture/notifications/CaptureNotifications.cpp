#include "features/capture/notifications/CaptureNotifications.h"

#include "base/framework/ProviderContainer.h"
#include "features/capture/CaptureTexts.h"
#include "platform/notifications/FreedesktopNotificationSink.h"

namespace vellis {

CaptureNotifications::CaptureNotifications(std::shared_ptr<NotificationSink> sink) : _sink(std::move(sink)) {}

QCoro::Task<> CaptureNotifications::showReady(QString title) {
    const QString body =
        title.trimmed().isEmpty() ? capturetexts::readyNotificationFallbackBody : title.trimmed();
    return show(capturetexts::readyNotificationTitle, body);
}

QCoro::Task<> CaptureNotifications::showFailed() {
    return show(capturetexts::failedNotificationTitle, capturetexts::failedNotificationBody);
}

QCoro::Task<> CaptureNotifications::requestMacosPermission() {
    const auto self = shared_from_this();
    while (_busy) co_await _turnEnded.wait();
    _busy = true;
    co_await ensureInitialised();
    _busy = false;
    _turnEnded.fire();
}

QCoro::Task<> CaptureNotifications::ensureNotificationPermission() {
    return requestMacosPermission();
}

QCoro::Task<> CaptureNotifications::show(QString title, QString body) {
    // Kept alive until the service answers, even when its entry is disposed meanwhile.
    const auto self = shared_from_this();
    // One at a time: two calls in flight would both replace the same notification and leave two.
    while (_busy) co_await _turnEnded.wait();
    _busy = true;
    const bool ready = co_await ensureInitialised();
    if (ready) {
        try {
            const quint32 shownId = co_await _sink->show(_shownId, {title, body});
            _shownId = shownId;
        } catch (...) {
            // A notification that cannot be shown is not worth failing the capture for.
        }
    }
    _busy = false;
    _turnEnded.fire();
}

QCoro::Task<bool> CaptureNotifications::ensureInitialised() {
    if (_initialised) co_return true;
    try {
        co_await _sink->initialise();
        _initialised = true;
    } catch (...) {
        // No notification service (yet): the next use tries again.
    }
    co_return _initialised;
}

const Provider<NotificationSink> notificationSinkProvider{
    "notificationSink", [](Ref&) -> std::shared_ptr<NotificationSink> {
        return std::make_shared<FreedesktopNotificationSink>();
    }};

const Provider<CaptureNotifications> captureNotificationsProvider{
    "captureNotifications",
    [](Ref& ref) { return std::make_shared<CaptureNotifications>(ref.watch(notificationSinkProvider)); }};

}  // namespace vellis
