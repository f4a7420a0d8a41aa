#include "features/account/pages/ResendCountdown.h"

namespace vellis {

ResendCountdown::ResendCountdown(TimerFactory& timers, std::function<void()> onTick)
    : _timers(timers), _onTick(std::move(onTick)) {}

void ResendCountdown::restart() {
    _timer.reset();
    _remaining = seconds;
    _timer = _timers.periodic(1000, [this] {
        _remaining = qMax(0, _remaining - 1);
        if (_remaining == 0) _timer->cancel();
        _onTick();
    });
}

}  // namespace vellis
