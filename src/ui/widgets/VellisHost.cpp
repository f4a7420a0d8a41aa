#include "ui/widgets/VellisHost.h"

#include "ui/widgets/ToastHost.h"

namespace vellis {

namespace {

struct HostState {
    QPointer<QWidget> window;
    QPointer<ToastHost> toasts;
    TimerFactory* timers = &QtTimerFactory::instance();
};

HostState& state() {
    static HostState host;
    return host;
}

}  // namespace

void VellisHost::registerWindow(QWidget* window, TimerFactory& timers) {
    HostState& host = state();
    if (host.toasts) delete host.toasts.data();
    host.window = window;
    host.timers = &timers;
    host.toasts = window ? new ToastHost(window, timers) : nullptr;
}

void VellisHost::unregisterWindow(QWidget* window) {
    HostState& host = state();
    if (host.window != window) return;
    if (host.toasts) delete host.toasts.data();
    host.window = nullptr;
    host.timers = &QtTimerFactory::instance();
}

QWidget* VellisHost::window() {
    return state().window;
}

QWidget* VellisHost::windowFor(QWidget* context) {
    if (QWidget* registered = window()) return registered;
    return context ? context->window() : nullptr;
}

TimerFactory& VellisHost::timers() {
    return *state().timers;
}

ToastHost* VellisHost::toasts() {
    return state().toasts;
}

}  // namespace vellis
