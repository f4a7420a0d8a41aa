#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QEventLoop>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTemporaryFile>

#include <QCoro/QCoroTask>

#include <exception>
#include <optional>
#include <type_traits>
#include <utility>

namespace vellis::testing {

// Runs a coroutine to completion on a nested event loop and returns its result, rethrowing what
// it threw. (QCoro's own waitFor never returns when the task throws.)
template <typename T>
T runTask(QCoro::Task<T>&& task) {
    QEventLoop loop;
    bool done = false;
    std::optional<std::conditional_t<std::is_void_v<T>, bool, T>> result;
    std::exception_ptr error;
    auto runner = [&](QCoro::Task<T> inner) -> QCoro::Task<> {
        try {
            if constexpr (std::is_void_v<T>) {
                co_await inner;
                result.emplace(true);
            } else {
                result.emplace(co_await inner);
            }
        } catch (...) {
            error = std::current_exception();
        }
        done = true;
        loop.quit();
    };
    auto running = runner(std::move(task));
    if (!done) loop.exec();
    if (error) std::rethrow_exception(error);
    if constexpr (!std::is_void_v<T>) return std::move(*result);
}

// Lets queued events and posted callbacks run.
void processEvents(int rounds = 3);

// Resumes after `ms` on a real timer, so a test double that awaits it suspends as the service it
// stands in for does (an answer given at once hides lifetime faults in the awaiting coroutine).
QCoro::Task<> suspendFor(int ms);

// Whole-file helpers for fixtures: a missing file reads as empty; a failed write fails the test.
QByteArray readFileBytes(const QString& path);
void writeFileBytes(const QString& path, const QByteArray& bytes);

// Where screenshot tests write their pictures: VELLIS_SCREENSHOT_DIR, else "screenshots" beside the
// build's test folder. The folder exists once this returns.
QString screenshotFolder();

// A fresh folder for one test, removed afterwards.
class TempFolder {
public:
    TempFolder();
    QString path() const { return _dir.path(); }
    QString file(const QString& name) const { return _dir.filePath(name); }

private:
    QTemporaryDir _dir;
};

// Everything the process writes to its standard error while this lives: the file descriptor
// itself is redirected, so libraries that write past Qt are caught too.
class CapturedStderr {
public:
    CapturedStderr();
    ~CapturedStderr();
    CapturedStderr(const CapturedStderr&) = delete;
    CapturedStderr& operator=(const CapturedStderr&) = delete;

    QByteArray text();

private:
    QTemporaryFile _capture;
    int _saved = -1;
};

// The messages of one logging category while this lives, with its debug messages turned on.
// One at a time.
class CapturedLogCategory {
public:
    explicit CapturedLogCategory(const QString& category);
    ~CapturedLogCategory();
    CapturedLogCategory(const CapturedLogCategory&) = delete;
    CapturedLogCategory& operator=(const CapturedLogCategory&) = delete;

    QStringList messages() const;

private:
    static void record(QtMsgType type, const QMessageLogContext& context, const QString& message);

    QString _category;
    QStringList _messages;
    QtMessageHandler _previous = nullptr;
};

// The details of the lines the process-wide event log holds for `event`, oldest first, once every
// line logged so far is written. The first call opens the log in a folder kept for the whole run
// (an earlier test may have opened it elsewhere; the log keeps its first folder).
QStringList sharedLogDetails(const QString& event);

// Bytes the whole process has read through read calls so far (the "rchar" of /proc/self/io),
// whether from disk or cache; -1 when unknown.
qint64 bytesReadByProcess();

}  // namespace vellis::testing
