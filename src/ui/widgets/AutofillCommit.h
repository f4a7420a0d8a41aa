#pragma once

#include "base/framework/TimerFactory.h"

#include <QCoro/QCoroTask>

namespace vellis {

inline constexpr int kAutofillCommitMs = 500;

// Ends a credentials form after a successful submit: the focused field gives up the keyboard focus
// (there is no system password manager to hand the form to here), then 500 ms pass on the given
// timers. Never fails.
QCoro::Task<> commitAutofillForSave(TimerFactory& timers);

}  // namespace vellis
