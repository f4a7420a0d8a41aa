#pragma once

#include <QCoro/QCoroTask>

namespace vellis {

// The host's background-processing service on "app.vellis/processing": it keeps a capture that
// is being processed alive while the user is away, and can keep the screen on. Every call
// completes normally; the host's failures are ignored.
class ProcessingService {
public:
    static QCoro::Task<> start();
    static QCoro::Task<> stop();
    static QCoro::Task<> keepScreenOn(bool on);
};

}  // namespace vellis
