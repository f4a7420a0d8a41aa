#include "standins/CaptureStatsStandIn.h"

namespace vellis {

QCoro::Task<> showCaptureStats(QWidget*, CaptureStats) { co_return; }

}  // namespace vellis
