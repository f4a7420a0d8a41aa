#pragma once

#include "base/framework/TimerFactory.h"

#include <chrono>

class QNetworkReply;

namespace vellis {

// Abandons a request that moves no bytes in either direction for `limit`: the reply is aborted,
// which its reader reports as a failure without an answer (status 0). Every byte sent or
// received starts the limit again. The watch ends with the reply; `timers` must outlive it.
void watchForStall(QNetworkReply* reply, TimerFactory& timers, std::chrono::milliseconds limit);

}  // namespace vellis
