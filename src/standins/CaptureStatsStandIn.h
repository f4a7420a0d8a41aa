#pragma once

#include "core/data/model/CaptureStats.h"

#include <QCoro/QCoroTask>

class QWidget;

namespace vellis {

// The capture statistics panel is not part of this build yet: the reading menu's "Capture stats"
// opens nothing until it is.
QCoro::Task<> showCaptureStats(QWidget* context, CaptureStats stats);

}  // namespace vellis
