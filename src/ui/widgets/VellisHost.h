#pragma once

#include "base/framework/TimerFactory.h"

#include <QPointer>
#include <QWidget>

namespace vellis {

class ToastHost;

// The one window that toasts, dialogs, menus and side panels open on when the code raising them
// has no view of its own (controllers). The main window registers itself at start; until then,
// and after it is gone, toasts are dropped and dialogs resolve without an answer.
class VellisHost {
public:
    static void registerWindow(QWidget* window, TimerFactory& timers = QtTimerFactory::instance());
    static void unregisterWindow(QWidget* window);

    static QWidget* window();
    // The window a component opened from `context` belongs on: the registered one, else the
    // context's own top-level window.
    static QWidget* windowFor(QWidget* context);
    static TimerFactory& timers();
    static ToastHost* toasts();
};

}  // namespace vellis
