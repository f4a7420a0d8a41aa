#pragma once

#include "base/framework/Clock.h"

#include <QString>

#include <QCoro/QCoroTask>

#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

namespace vellis {

// The program's one diagnostic record: dated one-line events in "vellis-events.log" under the
// application-support folder, with one older generation "vellis-events.1.log".
//
// Callable from any thread at any time and never throws. Lines logged before init() has finished
// wait (at most 128, oldest dropped). One writer thread appends them in the order in which they
// were logged; a failed write turns the log off until the next start.
class EventLog {
public:
    static constexpr const char* currentFileName = "vellis-events.log";
    static constexpr const char* olderFileName = "vellis-events.1.log";
    static constexpr qint64 rotateAtCharacters = 262'144;
    static constexpr int maxPendingLines = 128;
    static constexpr int maxSubmissionCharacters = 131'072;

    explicit EventLog(const Clock& clock = SystemClock::instance());
    // Writes whatever is still queued, then stops the writer.
    ~EventLog();
    EventLog(const EventLog&) = delete;
    EventLog& operator=(const EventLog&) = delete;

    // The process-wide log.
    static EventLog& shared();

    // Opens the log in `directory` (the application-support folder, which must exist). Never
    // fails: on any problem the log stays off for the run. Only the first call counts.
    QCoro::Task<> init(QString directory);

    void log(const QString& event, const QString& detail = {}) noexcept;
    void error(const QString& event, const std::exception& error, const QString& stackTrace = {}) noexcept;
    // For an exception that is no std::exception, caught where nothing may escape: its type is
    // "unknown".
    void errorOfUnknownType(const QString& event) noexcept;

    // The recent log for a feedback report, after every queued line has been written; nothing
    // when the log is off, not ready, or empty.
    QCoro::Task<std::optional<QString>> readForSubmission();

    // Completes once every line logged so far has been written (or dropped).
    QCoro::Task<> flushed();
    // The same, blocking the calling thread; for shutdown and for callers without an event loop.
    void waitForWrites();

    bool isReady() const;
    bool isDisabled() const;

private:
    struct Job {
        QString line;                // a line to append, or
        std::function<void()> task;  // work to run in order with the lines
    };

    void enqueueLocked(Job job);
    QCoro::Task<> runOnWriter(std::function<void()> task);
    void writerLoop();
    void initOnWriter(const QString& directory);
    void appendLines(const std::vector<QString>& lines);
    void rotate();
    std::optional<QString> readOnWriter();

    const Clock& _clock;

    mutable std::mutex _mutex;
    std::condition_variable _wake;
    std::condition_variable _idle;
    std::deque<Job> _jobs;
    bool _busy = false;
    bool _stopping = false;

    bool _initStarted = false;
    bool _ready = false;
    bool _disabled = false;
    std::deque<QString> _pending;
    QString _directory;  // set by a successful init

    qint64 _runningSize = 0;  // only the writer thread touches it

    std::thread _writer;
};

}  // namespace vellis
