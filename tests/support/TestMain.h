#pragma once

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QEventLoop>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace vellis::testing {

// Once a test is over, lets what it left queued on the event loop (a resumption, a zero timer, a
// deferred delete) run to its end, as the program's own loop would: nothing half done bleeds into
// the next test, and work that would finish is not reported as leaked. Work that waits on
// something that never comes still is.
class SettleEventLoop : public ::testing::EmptyTestEventListener {
    void OnTestEnd(const ::testing::TestInfo&) override {
        for (int round = 0; round < 10; ++round) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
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
