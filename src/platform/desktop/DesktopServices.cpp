#include "platform/desktop/DesktopServices.h"

#include "platform/desktop/DesktopTexts.h"

namespace vellis {

DesktopServices DesktopServices::standard() {
    DesktopServices services;
    services.keepAwake = std::make_shared<DesktopInhibitor>(
        DesktopInhibitor::Kind::sleep, QDBusConnection::systemBus(), desktoptexts::sleepReason);
    services.keepScreenOn = std::make_shared<DesktopInhibitor>(
        DesktopInhibitor::Kind::screen, QDBusConnection::sessionBus(), desktoptexts::screenReason);
    services.recordingScreen = std::make_shared<DesktopInhibitor>(
        DesktopInhibitor::Kind::screen, QDBusConnection::sessionBus(), desktoptexts::recordingReason);
    return services;
}

void DesktopServices::processingStarted() {
    if (keepAwake) keepAwake->hold();
}

void DesktopServices::processingStopped() {
    if (keepAwake) keepAwake->release();
}

void DesktopServices::setKeepScreenOn(bool on) {
    if (!keepScreenOn) return;
    if (on)
        keepScreenOn->hold();
    else
        keepScreenOn->release();
}

void DesktopServices::recordingStarted(bool paused, qint64 elapsedMs) {
    if (recordingScreen) recordingScreen->hold();
    if (indicator) indicator->start(paused, elapsedMs);
}

void DesktopServices::recordingUpdated(bool paused, qint64 elapsedMs) {
    if (indicator) indicator->update(paused, elapsedMs);
}

void DesktopServices::recordingStopped() {
    if (recordingScreen) recordingScreen->release();
    if (indicator) indicator->stop();
}

}  // namespace vellis
