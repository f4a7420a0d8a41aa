#include "TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTimer>

#include <QCoro/QCoroTimer>

#include <gtest/gtest.h>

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

}  // namespace vellis::testing
