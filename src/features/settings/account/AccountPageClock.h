#pragma once

#include "base/framework/Clock.h"
#include "base/framework/Provider.h"

#include <memory>

namespace vellis {

// The clock the account page reads "how long ago" from: the system's, a manual one in tests.
inline const Provider<Clock> accountPageClockProvider{
    "accountPageClock", [](Ref&) { return std::shared_ptr<Clock>(&SystemClock::instance(), [](Clock*) {}); }};

}  // namespace vellis
