#pragma once

#include "base/framework/TimerFactory.h"

#include <functional>
#include <memory>

namespace vellis {

class AccountLink;

// The wait before another verification code may be asked for: 60 s counted down once a second on
// the given timers. Destroying it stops the count.
class ResendCountdown {
public:
    static constexpr int seconds = 60;

    // onTick runs after every change of the remaining seconds.
    ResendCountdown(TimerFactory& timers, std::function<void()> onTick);

    // Starts again at 60, whatever is left.
    void restart();
    int remaining() const { return _remaining; }

    // The resend link while counting: the seconds left, muted and shut; at zero it asks again, in
    // the accent, unless the page is busy.
    void showOn(AccountLink& link, bool busy) const;

private:
    TimerFactory& _timers;
    std::function<void()> _onTick;
    int _remaining = 0;
    std::unique_ptr<Timer> _timer;
};

}  // namespace vellis
