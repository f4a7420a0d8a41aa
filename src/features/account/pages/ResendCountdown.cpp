#include "features/account/pages/ResendCountdown.h"

#include "features/account/pages/AccountButtons.h"
#include "features/account/pages/AccountPageTexts.h"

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

void ResendCountdown::showOn(AccountLink& link, bool busy) const {
    const int cooldown = _remaining;
    link.setText(cooldown > 0 ? accounttexts::resendCodeIn(cooldown) : accounttexts::resendCode);
    link.setTone(cooldown > 0 ? AccountLink::Tone::muted : AccountLink::Tone::accent);
    link.setEnabled(!busy && cooldown == 0);
    link.updateGeometry();
}

}  // namespace vellis
