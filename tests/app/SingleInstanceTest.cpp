#include "FileModes.h"
#include "TestSupport.h"
#include "app/LaunchHandOver.h"
#include "app/SingleInstance.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

namespace vellis {
namespace {

using testing::processEvents;
using testing::runTask;
using testing::TempFolder;

class SingleInstanceTest : public ::testing::Test {
protected:
    void SetUp() override { runTask(log.init(folder.path())); }

    // A later launch on another thread of this process; this thread serves it meanwhile.
    SingleInstance::Claim launchElsewhere(const QString& location, int answerMs = 5000) {
        std::atomic<bool> done = false;
        SingleInstance::Claim claim{};
        std::unique_ptr<QThread> launch(QThread::create([&] {
            SingleInstance later(dataDir, log);
            claim = later.claim(location, answerMs);
            done = true;
        }));
        launch->start();
        const QDeadlineTimer bound(answerMs + 5000);
        while (!done && !bound.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        launch->wait();
        processEvents();
        return claim;
    }

    QStringList loggedEvents() {
        log.waitForWrites();
        QStringList events;
        for (const QString& line :
             QString::fromUtf8(testing::readFileBytes(folder.file(EventLog::currentFileName))).split(u'\n')) {
            if (!line.isEmpty()) events.append(line.section(u' ', 1));
        }
        return events;
    }

    TempFolder folder;
    EventLog log;
    QString dataDir = folder.file("data");
};

TEST_F(SingleInstanceTest, LaterLaunchesReachTheReceiverInOrderWithTheirLocationsIntact) {
    SingleInstance first(dataDir, log);
    ASSERT_EQ(first.claim({}), SingleInstance::Claim::first);

    // Arrive before the window exists: held until there is a receiver.
    const QStringList early{"/capture?reopen=1", "", "/note/ä b%20\n#x"};
    for (const QString& location : early)
        EXPECT_EQ(launchElsewhere(location), SingleInstance::Claim::handedOver);
    QStringList received;
    first.setReceiver([&](const QString& location) { received.append(location); });
    EXPECT_EQ(received, early);

    EXPECT_EQ(launchElsewhere("/search"), SingleInstance::Claim::handedOver);
    EXPECT_EQ(received, early + QStringList{"/search"});
    EXPECT_EQ(loggedEvents(),
              (QStringList{"app.second-launch /capture?reopen=1", "app.second-launch",
                           "app.second-launch /note/ä b%20 #x", "app.second-launch /search"}));
}

TEST_F(SingleInstanceTest, HolderKeepsTheFolderHoweverLongItRuns) {
    const testing::CommonUmask umask;
    SingleInstance first(dataDir, log);
    ASSERT_EQ(first.claim({}), SingleInstance::Claim::first);
    // The first launch makes the application's data folder: the owner's alone.
    EXPECT_EQ(testing::modeOf(dataDir), 0700u);
    QFile lock(QDir(dataDir).filePath(SingleInstance::lockFileName));
    ASSERT_TRUE(lock.open(QIODevice::ReadWrite));
    ASSERT_TRUE(
        lock.setFileTime(QDateTime::currentDateTime().addDays(-2), QFileDevice::FileModificationTime));
    lock.close();

    EXPECT_EQ(launchElsewhere("/capture"), SingleInstance::Claim::handedOver);
}

TEST_F(SingleInstanceTest, LaunchWaitingOnAHolderThatEndsTakesTheFolder) {
    QDir().mkpath(dataDir);
    auto holder = std::make_unique<QLockFile>(QDir(dataDir).filePath(SingleInstance::lockFileName));
    ASSERT_TRUE(holder->tryLock(0));
    std::atomic<bool> done = false;
    SingleInstance::Claim claim{};
    std::unique_ptr<QThread> launch(QThread::create([&] {
        SingleInstance later(dataDir, log);
        claim = later.claim("/capture", 10'000);
        done = true;
    }));
    launch->start();
    // The holder never listens, then lets go.
    QThread::msleep(300);
    EXPECT_FALSE(done);
    holder.reset();
    launch->wait();
    EXPECT_EQ(claim, SingleInstance::Claim::first);
}

TEST_F(SingleInstanceTest, FolderThatCannotBeLockedStopsTheLaunch) {
    testing::writeFileBytes(folder.file("plain-file"), "x");
    SingleInstance instance(folder.file("plain-file/data"), log);
    EXPECT_EQ(handOverToRunningInstance(instance, {}, 500), 1);
    EXPECT_FALSE(instance.lockProblem().isEmpty());
}

TEST(SingleInstanceServerName, OneFolderOneNameHoweverItIsWritten) {
    TempFolder folder;
    for (const char* name : {"a", "b", "x"}) QDir().mkpath(folder.file(name));
    ASSERT_TRUE(QFile::link(folder.file("a"), folder.file("link-to-a")));
    const QString a = SingleInstance::serverName(folder.file("a"));

    struct Case {
        const char* spelling;
        bool sameAsA;
    };
    for (const Case& c : {Case{"a/", true}, Case{"x/../a", true}, Case{"link-to-a", true}, Case{"b", false},
                          Case{"a/a", false}}) {
        EXPECT_EQ(SingleInstance::serverName(folder.file(c.spelling)) == a, c.sameAsA) << c.spelling;
    }
}

}  // namespace
}  // namespace vellis
