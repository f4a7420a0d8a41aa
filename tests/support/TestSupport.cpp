#include "TestSupport.h"

#include "base/framework/EventLog.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QMutex>
#include <QTimer>

#include <QCoro/QCoroTimer>

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>

namespace vellis::testing {

void processEvents(int rounds) {
    for (int i = 0; i < rounds; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

QCoro::Task<> suspendFor(int ms) {
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(ms);
    co_await timer;
}

QString screenshotFolder() {
    const QString fromEnvironment = qEnvironmentVariable("VELLIS_SCREENSHOT_DIR");
    const QString folder = fromEnvironment.isEmpty()
                               ? QDir::cleanPath(QCoreApplication::applicationDirPath() + "/../screenshots")
                               : fromEnvironment;
    QDir().mkpath(folder);
    return folder;
}

QByteArray readFileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFileBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        ADD_FAILURE() << "could not write fixture " << path.toStdString();
}

TempFolder::TempFolder() {
    _dir.setAutoRemove(true);
}

CapturedStderr::CapturedStderr() {
    if (!_capture.open()) {
        ADD_FAILURE() << "could not open a file for the standard error";
        return;
    }
    std::fflush(stderr);
    _saved = dup(STDERR_FILENO);
    dup2(_capture.handle(), STDERR_FILENO);
}

CapturedStderr::~CapturedStderr() {
    if (_saved < 0) return;
    std::fflush(stderr);
    dup2(_saved, STDERR_FILENO);
    close(_saved);
}

QByteArray CapturedStderr::text() {
    std::fflush(stderr);
    return readFileBytes(_capture.fileName());
}

namespace {

CapturedLogCategory* capturingCategory = nullptr;
QMutex capturingLock;

}  // namespace

CapturedLogCategory::CapturedLogCategory(const QString& category) : _category(category) {
    const QMutexLocker lock(&capturingLock);
    capturingCategory = this;
    _previous = qInstallMessageHandler(&CapturedLogCategory::record);
    QLoggingCategory::setFilterRules(category + QStringLiteral(".debug=true"));
}

CapturedLogCategory::~CapturedLogCategory() {
    QLoggingCategory::setFilterRules(QString());
    qInstallMessageHandler(_previous);
    const QMutexLocker lock(&capturingLock);
    capturingCategory = nullptr;
}

QStringList CapturedLogCategory::messages() const {
    const QMutexLocker lock(&capturingLock);
    return _messages;
}

void CapturedLogCategory::record(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    QtMessageHandler previous = nullptr;
    {
        const QMutexLocker lock(&capturingLock);
        if (!capturingCategory) return;
        if (context.category && capturingCategory->_category == QLatin1String(context.category)) {
            capturingCategory->_messages << message;
            return;
        }
        previous = capturingCategory->_previous;
    }
    if (previous) previous(type, context, message);
}

QStringList sharedLogDetails(const QString& event) {
    static TempFolder folder;
    EventLog& log = EventLog::shared();
    runTask(log.init(folder.path()));
    runTask(log.flushed());
    const std::optional<QString> text = runTask(log.readForSubmission());
    QStringList details;
    if (!text) return details;
    // "<time> <event>[ <detail>]"
    for (const QString& line : text->split(u'\n')) {
        const QStringList fields = line.split(u' ');
        if (fields.size() > 1 && fields[1] == event) details << fields.mid(2).join(u' ');
    }
    return details;
}

qint64 bytesReadByProcess() {
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : io.readAll().split('\n'))
        if (line.startsWith("rchar:")) return line.mid(6).trimmed().toLongLong();
    return -1;
}

}  // namespace vellis::testing
