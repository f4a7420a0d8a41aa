#pragma once

#include "base/framework/EventLog.h"

#include <QApplication>

#include <atomic>

namespace vellis {

// The program's application object. Qt's event loop ends the process when an exception escapes
// a slot or an event handler; here such an exception is logged as "error.uncaught" with its
// detail, the event counts as not handled, and the program keeps running.
class VellisApplication : public QApplication {
    Q_OBJECT

public:
    VellisApplication(int& argc, char** argv, EventLog& log = EventLog::shared());

    // The running application, or nothing when the application object is another one.
    static VellisApplication* instance();

    bool notify(QObject* receiver, QEvent* event) override;

    // Where escaped exceptions are logged; tests point it at a log of their own.
    EventLog& eventLog() const { return *_log.load(); }
    void setEventLog(EventLog& log) { _log.store(&log); }

private:
    // Events are delivered on every thread with an event loop, so the log is read atomically.
    std::atomic<EventLog*> _log;
};

}  // namespace vellis
