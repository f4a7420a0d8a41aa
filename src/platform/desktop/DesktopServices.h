#pragma once

#include "platform/desktop/DesktopInhibitor.h"
#include "platform/desktop/RecordingIndicator.h"

#include <QtGlobal>

#include <memory>

namespace vellis {

// What the desktop does for the host's recording and processing channels. Each part is optional:
// without it the call succeeds and nothing shows.
class DesktopServices {
public:
    // The machine stays awake while a capture is processed in the background (login manager).
    std::shared_ptr<DesktopInhibitor> keepAwake;
    // The screen stays on while the capture view asks for it (screen saver).
    std::shared_ptr<DesktopInhibitor> keepScreenOn;
    // The screen stays on while a recording runs or is paused (screen saver).
    std::shared_ptr<DesktopInhibitor> recordingScreen;
    // Shows the recording outside the window and sends the user's actions on it back in.
    std::shared_ptr<RecordingIndicator> indicator;

    // The login manager on the system bus and the screen saver on the session bus; no indicator.
    static DesktopServices standard();

    void processingStarted();
    void processingStopped();
    void setKeepScreenOn(bool on);
    void recordingStarted(bool paused, qint64 elapsedMs);
    void recordingUpdated(bool paused, qint64 elapsedMs);
    void recordingStopped();
};

}  // namespace vellis
