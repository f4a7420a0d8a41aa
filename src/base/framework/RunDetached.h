#pragma once

#include "base/framework/EventLog.h"

#include <QCoro/QCoroTask>

namespace vellis {

// Lets a task run on by itself. Whatever it throws is recorded as "error.uncaught" in the event
// log and goes no further: it never reaches the event loop.
void runDetached(QCoro::Task<> task, EventLog& log = EventLog::shared());

// How many detached tasks have not ended yet. The tests wait for none to be left before they
// end, so that no task outlives the test that started it.
int detachedTasksRunning();

}  // namespace vellis
