#pragma once

#include "base/framework/EventLog.h"

#include <QDBusConnection>
#include <QString>

#include <QCoro/QCoroTask>

#include <memory>

namespace vellis {

// One lock the desktop holds for the program while it wants it: the login manager's "sleep" lock
// (the machine does not suspend) or the screen saver's inhibition (the display stays on and
// unlocked). hold() and release() may come in any order and number: one lock at most is taken,
// a release without a hold does nothing, and a release that comes while the desktop is still
// answering the hold gives the lock back as soon as it arrives. Destroying the inhibitor releases
// it too, and so does the end of the process however it ends: the sleep lock is a file
// descriptor, and the screen saver drops the inhibitions of a client that leaves the bus.
//
// Where no such service answers, the first failure is logged and the program carries on without.
class DesktopInhibitor {
public:
    enum class Kind { sleep, screen };

    static constexpr const char* unavailableEvent = "desktop.inhibitor-unavailable";
    static constexpr const char* loginManagerService = "org.freedesktop.login1";
    static constexpr const char* loginManagerPath = "/org/freedesktop/login1";
    static constexpr const char* loginManagerInterface = "org.freedesktop.login1.Manager";
    static constexpr const char* screenSaverService = "org.freedesktop.ScreenSaver";
    static constexpr const char* screenSaverPath = "/org/freedesktop/ScreenSaver";
    static constexpr const char* screenSaverInterface = "org.freedesktop.ScreenSaver";

    // `bus` is where the service lives: the system bus for the login manager, the session bus
    // for the screen saver. `reason` is what the desktop shows to say why.
    DesktopInhibitor(Kind kind, QDBusConnection bus, QString reason, EventLog& log = EventLog::shared());
    ~DesktopInhibitor();
    DesktopInhibitor(const DesktopInhibitor&) = delete;
    DesktopInhibitor& operator=(const DesktopInhibitor&) = delete;

    void hold();
    void release();
    // The desktop has granted the lock and it has not been given back.
    bool isHeld() const;

private:
    struct State;
    static QCoro::Task<> acquire(std::shared_ptr<State> state);

    std::shared_ptr<State> _state;
};

}  // namespace vellis
