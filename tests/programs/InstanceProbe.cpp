// Launches like the app as far as the single-instance check, on the app's own code, and stands in
// for the rest, so tests can run real processes without a window or a keychain. In the data folder
// it records each time a process gets as far as opening the database ("opened", one line per
// process) and each location a later launch hands over ("received", one line each). Prints
// "ready" once it holds the folder.
//
//   vellis_instance_probe [--answer-ms N] [--hang] [location]
//
// --hang holds the folder without ever serving later launches, as a hung instance would.

#include "app/LaunchHandOver.h"
#include "app/SingleInstance.h"
#include "base/framework/AppPaths.h"
#include "base/framework/EventLog.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QThread>

#include <QCoro/QCoroTask>

#include <cstdio>

namespace {

void appendLine(const QString& path, const QString& line) {
    QFile file(path);
    if (file.open(QIODevice::Append)) file.write(line.toUtf8() + '\n');
}

void announceReady() {
    std::printf("ready\n");
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName("Vellis");
    QCoreApplication::setApplicationName("Vellis");

    QStringList arguments = app.arguments();
    int answerMs = vellis::SingleInstance::defaultAnswerMs;
    const qsizetype answerAt = arguments.indexOf(QStringLiteral("--answer-ms"));
    if (answerAt > 0 && answerAt + 1 < arguments.size()) {
        answerMs = arguments.at(answerAt + 1).toInt();
        arguments.remove(answerAt, 2);
    }
    const bool hang = arguments.removeAll(QStringLiteral("--hang")) > 0;

    const QString dataDir = vellis::appDataDir();
    vellis::SingleInstance instance(dataDir);
    if (const auto exitCode =
            vellis::handOverToRunningInstance(instance, vellis::launchLocation(arguments), answerMs))
        return *exitCode;

    appendLine(QDir(dataDir).filePath(QStringLiteral("opened")),
               QString::number(QCoreApplication::applicationPid()));
    QCoro::waitFor(vellis::EventLog::shared().init(dataDir));
    if (hang) {
        announceReady();
        // Never returns to the event loop; the test ends the process.
        QThread::sleep(60);
        return 0;
    }
    instance.setReceiver([dataDir](const QString& location) {
        // The event log's line is on disk before the location is recorded as received.
        vellis::EventLog::shared().waitForWrites();
        appendLine(QDir(dataDir).filePath(QStringLiteral("received")), location);
    });
    announceReady();
    return app.exec();
}
