// Real processes on temporary data folders: the app itself, and a small launcher built on the same
// single-instance code that records how often it got as far as opening the database.

#include "TestSupport.h"
#include "app/SingleInstance.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace vellis {
namespace {

constexpr int startBoundMs = 30'000;
constexpr int exitBoundMs = 15'000;

bool eventually(const std::function<bool()>& condition, int boundMs = startBoundMs) {
    const QDeadlineTimer deadline(boundMs);
    while (!condition()) {
        if (deadline.hasExpired()) return false;
        QThread::msleep(20);
    }
    return true;
}

QStringList fileLines(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    return lines;
}

// One person's folders, as the processes find them through the environment. Homes of one test
// share the runtime folder, where the local servers live, so their names must keep them apart.
class Home {
public:
    explicit Home(const QString& runtimeDir) : _runtimeDir(runtimeDir) {}

    QString dataDir() const { return _root.filePath(QStringLiteral("data/Vellis/Vellis")); }
    QString dataFile(const QString& name) const { return QDir(dataDir()).filePath(name); }
    QStringList eventLines() const {
        QStringList events;
        // Each line without its time stamp: the event name and its detail.
        for (const QString& line : fileLines(dataFile(QString::fromLatin1(EventLog::currentFileName))))
            events.append(line.section(u' ', 1));
        return events;
    }

    QProcessEnvironment environment() const {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // No display, no session bus: nothing reaches the real keychain or desktop.
        for (const char* name : {"DBUS_SESSION_BUS_ADDRESS", "DISPLAY", "WAYLAND_DISPLAY"})
            environment.remove(QString::fromLatin1(name));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), _root.filePath(QStringLiteral("data")));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), _root.filePath(QStringLiteral("config")));
        environment.insert(QStringLiteral("XDG_CACHE_HOME"), _root.filePath(QStringLiteral("cache")));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), _runtimeDir);
        // Nothing leaves the machine: every outside request (the launch's update check) goes to a
        // proxy on a closed loopback port and fails at once.
        for (const char* name : {"http_proxy", "https_proxy", "HTTP_PROXY", "HTTPS_PROXY", "all_proxy"})
            environment.insert(QString::fromLatin1(name), QStringLiteral("http://127.0.0.1:9"));
        for (const char* name : {"no_proxy", "NO_PROXY"})
            environment.insert(QString::fromLatin1(name), QStringLiteral("localhost,127.0.0.1"));
        return environment;
    }

private:
    QTemporaryDir _root;
    QString _runtimeDir;
};

struct Exit {
    bool exited = false;
    int code = -1;
    QString errorOutput;
};

class SecondLaunchProcessTest : public ::testing::Test {
protected:
    void TearDown() override {
        for (const auto& process : processes) {
            if (process->state() == QProcess::NotRunning) continue;
            process->kill();
            process->waitForFinished(exitBoundMs);
        }
    }

    QProcess& start(const QString& program, const Home& home, const QStringList& arguments = {}) {
        auto process = std::make_unique<QProcess>();
        process->setProcessEnvironment(home.environment());
        process->start(program, arguments);
        EXPECT_TRUE(process->waitForStarted(startBoundMs)) << program.toStdString();
        processes.push_back(std::move(process));
        return *processes.back();
    }

    // A launcher that holds the folder (it said "ready").
    QProcess& startFirst(const Home& home, const QStringList& arguments = {}) {
        QProcess& process = start(QStringLiteral(VELLIS_INSTANCE_PROBE), home, arguments);
        QByteArray output;
        const bool ready = eventually([&] {
            process.waitForReadyRead(50);
            output += process.readAllStandardOutput();
            return output.contains("ready\n") || process.state() == QProcess::NotRunning;
        });
        EXPECT_TRUE(ready && output.contains("ready\n")) << process.readAllStandardError().toStdString();
        return process;
    }

    Exit launch(const QString& program, const Home& home, const QStringList& arguments = {}) {
        QProcess& process = start(program, home, arguments);
        Exit exit;
        exit.exited = process.waitForFinished(exitBoundMs);
        exit.code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        exit.errorOutput = QString::fromUtf8(process.readAllStandardError());
        return exit;
    }

    Exit launchProbe(const Home& home, const QStringList& arguments = {}) {
        return launch(QStringLiteral(VELLIS_INSTANCE_PROBE), home, arguments);
    }

    QTemporaryDir runtime;
    std::vector<std::unique_ptr<QProcess>> processes;
};

TEST_F(SecondLaunchProcessTest, SecondLaunchHandsItsLocationToTheFirstAndNeverOpensTheDatabase) {
    Home home(runtime.path());
    startFirst(home);

    for (const QString& location : {QStringLiteral("/capture?reopen=1"), QString()}) {
        const QStringList arguments = location.isEmpty() ? QStringList() : QStringList{location};
        const Exit second = launchProbe(home, arguments);
        EXPECT_TRUE(second.exited);
        EXPECT_EQ(second.code, 0) << second.errorOutput.toStdString();
    }
    ASSERT_TRUE(eventually([&] { return fileLines(home.dataFile("received")).size() == 2; }));
    EXPECT_EQ(fileLines(home.dataFile("received")), (QStringList{"/capture?reopen=1", ""}));
    EXPECT_EQ(fileLines(home.dataFile("opened")).size(), 1);
    EXPECT_EQ(home.eventLines(), (QStringList{"app.second-launch /capture?reopen=1", "app.second-launch"}));
}

TEST_F(SecondLaunchProcessTest, LockLeftByAKilledInstanceDoesNotStopTheNextLaunch) {
    Home home(runtime.path());
    QProcess& killed = startFirst(home);
    killed.kill();
    ASSERT_TRUE(killed.waitForFinished(exitBoundMs));
    ASSERT_TRUE(QFile::exists(home.dataFile(SingleInstance::lockFileName)));

    startFirst(home);
    EXPECT_EQ(fileLines(home.dataFile("opened")).size(), 2);
    // The new holder serves later launches in place of the dead one.
    const Exit second = launchProbe(home, {"/capture"});
    EXPECT_EQ(second.code, 0) << second.errorOutput.toStdString();
    ASSERT_TRUE(eventually([&] { return !fileLines(home.dataFile("received")).isEmpty(); }));
    EXPECT_EQ(fileLines(home.dataFile("received")), QStringList{"/capture"});
}

TEST_F(SecondLaunchProcessTest, TwoDataFoldersRunSideBySide) {
    Home first(runtime.path());
    Home other(runtime.path());
    startFirst(first);
    startFirst(other);

    const Exit second = launchProbe(other, {"/search"});
    EXPECT_EQ(second.code, 0) << second.errorOutput.toStdString();
    ASSERT_TRUE(eventually([&] { return !fileLines(other.dataFile("received")).isEmpty(); }));
    EXPECT_EQ(fileLines(other.dataFile("received")), QStringList{"/search"});
    EXPECT_TRUE(fileLines(first.dataFile("received")).isEmpty());
    EXPECT_EQ(fileLines(first.dataFile("opened")).size(), 1);
    EXPECT_EQ(fileLines(other.dataFile("opened")).size(), 1);
}

TEST_F(SecondLaunchProcessTest, HungFirstInstanceMakesTheSecondFailWithoutOpeningTheDatabase) {
    Home home(runtime.path());
    startFirst(home, {"--hang"});

    const Exit second = launchProbe(home, {"--answer-ms", "500", "/capture"});
    EXPECT_TRUE(second.exited);
    EXPECT_NE(second.code, 0);
    EXPECT_TRUE(second.errorOutput.contains("does not answer")) << second.errorOutput.toStdString();
    EXPECT_EQ(fileLines(home.dataFile("opened")).size(), 1);
}

// The app's own start-up: the second launch ends before start-up logs "app.start", and the
// location reaches the first instance's router (which logs a location it has no page for).
TEST_F(SecondLaunchProcessTest, SecondAppLaunchHandsOverBeforeStartUp) {
    Home home(runtime.path());
    start(QStringLiteral(VELLIS_APP_EXECUTABLE), home);
    ASSERT_TRUE(
        eventually([&] { return !home.eventLines().filter(QStringLiteral("app.start ")).isEmpty(); }));

    const Exit second = launch(QStringLiteral(VELLIS_APP_EXECUTABLE), home, {"/no-such-page"});
    EXPECT_TRUE(second.exited);
    EXPECT_EQ(second.code, 0) << second.errorOutput.toStdString();
    ASSERT_TRUE(
        eventually([&] { return home.eventLines().contains("router.unmatched push /no-such-page"); }));
    EXPECT_TRUE(home.eventLines().contains("app.second-launch /no-such-page"));
    EXPECT_EQ(home.eventLines().filter(QStringLiteral("app.start ")).size(), 1);
}

}  // namespace
}  // namespace vellis
