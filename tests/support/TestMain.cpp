#include "TestSupport.h"

#include "ui/application/VellisApplication.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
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

// Every test binary runs in the program's own application object on the offscreen platform, with
// test-mode standard paths and QSettings under a private temporary folder, so no test touches the
// real user's data.
int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The model libraries compute on OpenMP thread teams that spin while they wait; test programs
    // running side by side would spend their cores on each other's spinning.
    qputenv("OMP_WAIT_POLICY", "PASSIVE");
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", (home.path() + "/config").toUtf8());
    qputenv("XDG_DATA_HOME", (home.path() + "/data").toUtf8());
    qputenv("XDG_CACHE_HOME", (home.path() + "/cache").toUtf8());
    QStandardPaths::setTestModeEnabled(true);
    vellis::VellisApplication app(argc, argv);
    QCoreApplication::setOrganizationName("VellisTests");
    // Test mode puts every process's application folders under one shared home folder; a name of
    // its own keeps test binaries that ctest runs side by side out of each other's files.
    QCoreApplication::setApplicationName(
        QStringLiteral("vellis-tests-%1").arg(QCoreApplication::applicationPid()));
    QSettings::setDefaultFormat(QSettings::IniFormat);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, home.path() + "/settings");
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    for (const auto location : {QStandardPaths::AppDataLocation, QStandardPaths::AppLocalDataLocation,
                                QStandardPaths::CacheLocation, QStandardPaths::AppConfigLocation})
        QDir(QStandardPaths::writableLocation(location)).removeRecursively();
    return result;
}
