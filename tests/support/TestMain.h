#pragma once

#include "base/framework/RunDetached.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace vellis::testing {

// Once a test is over, lets what it left behind run to its end, as the program's own loop would:
// what is queued (a resumption, a zero timer, a deferred delete) and every detached task still
// running. Nothing half done bleeds into the next test, and work that would finish is not reported
// as leaked. A task still running after five seconds waits for something that never comes; it is
// left for LeakSanitizer to report.
class SettleEventLoop : public ::testing::EmptyTestEventListener {
    void OnTestEnd(const ::testing::TestInfo&) override {
        // Wakes the loop now and then, so that a wait for more events always returns.
        QTimer wake;
        wake.start(20);
        QElapsedTimer waited;
        waited.start();
        for (int round = 0; round < 10 || (detachedTasksRunning() > 0 && waited.elapsed() < 5000); ++round) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            const auto wait = round < 10 ? QEventLoop::AllEvents : QEventLoop::WaitForMoreEvents;
            QCoreApplication::processEvents(QEventLoop::AllEvents | wait);
        }
    }
};

// Runs every test inside an application object of the given kind, with test-mode standard paths
// and QSettings under a private temporary folder, so no test touches the real user's data.
template <typename Application>
int runAllTests(int argc, char** argv) {
    // The model libraries compute on OpenMP thread teams that spin while they wait; test programs
    // running side by side would spend their cores on each other's spinning.
    qputenv("OMP_WAIT_POLICY", "PASSIVE");
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", (home.path() + "/config").toUtf8());
    qputenv("XDG_DATA_HOME", (home.path() + "/data").toUtf8());
    qputenv("XDG_CACHE_HOME", (home.path() + "/cache").toUtf8());
    QStandardPaths::setTestModeEnabled(true);
    Application app(argc, argv);
    QCoreApplication::setOrganizationName("VellisTests");
    // Test mode puts every process's application folders under one shared home folder; a name of
    // its own keeps test binaries that ctest runs side by side out of each other's files.
    QCoreApplication::setApplicationName(
        QStringLiteral("vellis-tests-%1").arg(QCoreApplication::applicationPid()));
    QSettings::setDefaultFormat(QSettings::IniFormat);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, home.path() + "/settings");
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new SettleEventLoop);
    const int result = RUN_ALL_TESTS();
    for (const auto location : {QStandardPaths::AppDataLocation, QStandardPaths::AppLocalDataLocation,
                                QStandardPaths::CacheLocation, QStandardPaths::AppConfigLocation})
        QDir(QStandardPaths::writableLocation(location)).removeRecursively();
    return result;
}

}  // namespace vellis::testing
