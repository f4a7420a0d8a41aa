#include "base/framework/EventLog.h"

#include "base/framework/EventLogFormat.h"
#include "base/framework/PrivateFiles.h"
#include "base/framework/VellisError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFuture>
#include <QPromise>
#include <QScopeGuard>

#include <QCoro/QCoroFuture>

#include <memory>

namespace vellis {
namespace {

constexpr qint64 tailWindowBytes = 4096;
constexpr std::size_t maxLinesPerWrite = 512;

// A run that logged nothing after its "app.start" leaves no trace: cut that last line (and the
// line breaks after it) off the file. Returns the file's length afterwards; on any failure the
// file stays as it was.
qint64 dropTrailingLoneStart(const QString& path, qint64 length) {
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite)) return length;
    const qint64 windowStart = length > tailWindowBytes ? length - tailWindowBytes : 0;
    if (!file.seek(windowStart)) return length;
    // One character per byte, so positions in the text are byte positions in the file.
    const QString text = QString::fromLatin1(file.readAll());
    qsizetype end = text.size();
    while (end > 0 && (text.at(end - 1) == u'\n' || text.at(end - 1) == u'\r')) --end;
    if (end == 0) return length;
    const qsizetype lastBreak = text.lastIndexOf(u'\n', end - 1);
    if (lastBreak < 0 && windowStart > 0) return length;  // the line may begin before the window
    const qsizetype lineStart = lastBreak + 1;
    if (!eventlog::isStartLine(text.mid(lineStart, end - lineStart))) return length;
    const qint64 cutLength = windowStart + lineStart;
    return file.resize(cutLength) ? cutLength : length;
}

}  // namespace

EventLog::EventLog(const Clock& clock) : _clock(clock), _writer([this] { writerLoop(); }) {}

EventLog::~EventLog() {
    {
        std::lock_guard lock(_mutex);
        _stopping = true;
    }
    _wake.notify_all();
    _writer.join();
}

EventLog& EventLog::shared() {
    static EventLog log;
    return log;
}

void EventLog::log(const QString& event, const QString& detail) noexcept {
    try {
        QString line = eventlog::line(_clock.nowUs(), event, detail);
        std::lock_guard lock(_mutex);
        if (_disabled) return;
        if (_ready) {
            enqueueLocked(Job{std::move(line), {}});
            return;
        }
        if (_pending.size() >= std::size_t(maxPendingLines)) _pending.pop_front();
        _pending.push_back(std::move(line));
    } catch (const std::exception&) {
        // Logging never disturbs its caller, and has nowhere to report itself: the line is lost.
    }
}

void EventLog::error(const QString& event, const std::exception& error, const QString& stackTrace) noexcept {
    try {
        log(event, eventlog::errorDetail(errorTypeName(error), QString::fromUtf8(error.what()), stackTrace));
    } catch (const std::exception&) {
        // As in log(): a detail that cannot be built loses the line, never the caller's work.
    }
}

void EventLog::errorOfUnknownType(const QString& event) noexcept {
    try {
        log(event, eventlog::errorDetail(QStringLiteral("unknown"), {}, {}));
    } catch (const std::exception&) {
        // As in log().
    }
}

bool EventLog::isReady() const {
    std::lock_guard lock(_mutex);
    return _ready;
}

bool EventLog::isDisabled() const {
    std::lock_guard lock(_mutex);
    return _disabled;
}

void EventLog::enqueueLocked(Job job) {
    _jobs.push_back(std::move(job));
    _wake.notify_one();
}

QCoro::Task<> EventLog::runOnWriter(std::function<void()> task) {
    auto promise = std::make_shared<QPromise<void>>();
    QFuture<void> done = promise->future();
    promise->start();
    {
        std::lock_guard lock(_mutex);
        enqueueLocked(Job{{}, [promise, task = std::move(task)] {
                              const auto finished = qScopeGuard([&promise] { promise->finish(); });
                              try {
                                  task();
                              } catch (const std::exception&) {
                                  // A failed step leaves its waiter with nothing and never stops the
                                  // steps queued after it.
                              }
                          }});
    }
    co_await done;
}

QCoro::Task<> EventLog::init(QString directory) {
    {
        std::lock_guard lock(_mutex);
        if (_initStarted) co_return;
        _initStarted = true;
    }
    // Built outside the co_await expression: g++ 12 mishandles temporaries with destructors there.
    QCoro::Task<> done = runOnWriter([this, directory] { initOnWriter(directory); });
    co_await done;
}

void EventLog::initOnWriter(const QString& directory) {
    bool ok = false;
    qint64 size = 0;
    try {
        // An absent folder ("log directory missing") or an unreadable file leaves the log off.
        if (!directory.isEmpty() && QFileInfo(directory).isDir()) {
            const QString path = QDir(directory).filePath(QString::fromLatin1(currentFileName));
            // Files an earlier build left readable by others are closed to them.
            restrictToOwner(path);
            restrictToOwner(QDir(directory).filePath(QString::fromLatin1(olderFileName)));
            const QFileInfo current(path);
            if (!current.exists()) {
                ok = true;
            } else if (QFile probe(path); current.isFile() && probe.open(QIODevice::ReadOnly)) {
                probe.close();
                size = current.size();
                if (size > 0) size = dropTrailingLoneStart(path, size);
                ok = true;
            }
        }
    } catch (const std::exception&) {
        ok = false;  // the log stays off for this run, like any other failed start
    }

    std::lock_guard lock(_mutex);
    _ready = true;
    if (!ok) {
        _disabled = true;
        _pending.clear();
        return;
    }
    _directory = directory;
    _runningSize = size;
    // Nothing else can be queued yet, so the waiting lines go first, oldest first.
    for (auto& line : _pending) _jobs.push_back(Job{std::move(line), {}});
    _pending.clear();
    _wake.notify_one();
}

void EventLog::writerLoop() {
    std::unique_lock lock(_mutex);
    while (true) {
        _wake.wait(lock, [this] { return _stopping || !_jobs.empty(); });
        if (_jobs.empty()) break;  // stopping, with everything written
        _busy = true;
        if (_jobs.front().task) {
            auto task = std::move(_jobs.front().task);
            _jobs.pop_front();
            lock.unlock();
            task();
            lock.lock();
        } else {
            std::vector<QString> lines;
            while (!_jobs.empty() && !_jobs.front().task && lines.size() < maxLinesPerWrite) {
                lines.push_back(std::move(_jobs.front().line));
                _jobs.pop_front();
            }
            lock.unlock();
            try {
                appendLines(lines);
            } catch (const std::exception&) {
                // These lines are lost; one failed step never stops the lines queued after it.
            }
            lock.lock();
        }
        _busy = false;
        if (_jobs.empty()) _idle.notify_all();
    }
}

void EventLog::appendLines(const std::vector<QString>& lines) {
    QString directory;
    {
        std::lock_guard lock(_mutex);
        if (_disabled || _directory.isEmpty()) return;
        directory = _directory;
    }
    const QString path = QDir(directory).filePath(QString::fromLatin1(currentFileName));

    QByteArray chunk;
    qint64 chunkSize = 0;
    auto writeChunk = [&]() -> bool {
        if (chunk.isEmpty()) return true;
        QFile file(path);
        const bool written =
            file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered, kOwnerOnlyFile) &&
            file.write(chunk) == chunk.size();
        if (!written) {
            std::lock_guard lock(_mutex);
            _disabled = true;
            return false;
        }
        _runningSize += chunkSize;
        chunk.clear();
        chunkSize = 0;
        return true;
    };

    for (const QString& line : lines) {
        const qint64 lineSize = line.size() + 1;
        if (_runningSize + chunkSize + lineSize > rotateAtCharacters) {
            if (!writeChunk()) return;
            rotate();
        }
        chunk += line.toUtf8();
        chunk += '\n';
        chunkSize += lineSize;
    }
    writeChunk();
}

void EventLog::rotate() {
    const QDir dir(_directory);
    const QString current = dir.filePath(QString::fromLatin1(currentFileName));
    const QString older = dir.filePath(QString::fromLatin1(olderFileName));
    // Failures are ignored: writing goes on into the current file.
    if (QFile::exists(older)) QFile::remove(older);
    if (QFile::exists(current)) QFile::rename(current, older);
    _runningSize = 0;
}

QCoro::Task<std::optional<QString>> EventLog::readForSubmission() {
    {
        std::lock_guard lock(_mutex);
        if (_disabled || _directory.isEmpty()) co_return std::nullopt;
    }
    auto result = std::make_shared<std::optional<QString>>();
    QCoro::Task<> done = runOnWriter([this, result] { *result = readOnWriter(); });
    co_await done;
    co_return *result;
}

std::optional<QString> EventLog::readOnWriter() {
    QString directory;
    {
        std::lock_guard lock(_mutex);
        directory = _directory;
    }
    const QDir dir(directory);
    QString text;
    for (const char* name : {olderFileName, currentFileName}) {
        QFile file(dir.filePath(QString::fromLatin1(name)));
        if (!file.exists()) continue;
        if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
        text += QString::fromUtf8(file.readAll());
    }
    if (text.trimmed().isEmpty()) return std::nullopt;
    if (text.size() > maxSubmissionCharacters) {
        text = text.right(maxSubmissionCharacters);
        const qsizetype firstBreak = text.indexOf(u'\n');
        if (firstBreak >= 0 && firstBreak != text.size() - 1) text.remove(0, firstBreak + 1);
    }
    return text;
}

QCoro::Task<> EventLog::flushed() {
    return runOnWriter([] {});
}

void EventLog::waitForWrites() {
    std::unique_lock lock(_mutex);
    _idle.wait(lock, [this] { return _jobs.empty() && !_busy; });
}

}  // namespace vellis
