#pragma once

#include "base/framework/Clock.h"
#include "base/framework/TimerFactory.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>

namespace vellis {

// What the account pages wait on and write to besides the account controller: the time for the
// resend countdown and the kit's date, and the clipboard the recovery key is copied to.
struct AccountPageEnvironment {
    TimerFactory* timers = &QtTimerFactory::instance();
    const Clock* clock = &SystemClock::instance();
    // Puts plain text on the clipboard; completes once it is there.
    std::function<QCoro::Task<>(QString)> copyToClipboard = copyToSystemClipboard;

    static QCoro::Task<> copyToSystemClipboard(QString text);
};

}  // namespace vellis
