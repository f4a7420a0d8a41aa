#pragma once

#include "base/framework/Provider.h"

#include <QCoro/QCoroTask>

#include <functional>

namespace vellis {

// What removing an on-device model asks of the capture in progress: whether one records or
// processes on this device (a cloud capture does not need the models), and its discard. The
// default reads the capture controller; tests put a capture whose stage they set in its place.
struct RunningCapture {
    std::function<bool()> busyOnDevice;
    std::function<QCoro::Task<>()> discard;
};

extern const Provider<RunningCapture> runningCaptureProvider;

}  // namespace vellis
