#include "FileModes.h"
#include "ManualClock.h"
#include "QtPrinting.h"
#include "TestSupport.h"
#include "base/framework/EventLog.h"
#include "base/framework/VellisError.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using namespace vellis;
using vellis::testing::ManualClock;
using vellis::testing::runTask;
using vellis::testing::TempFolder;

namespace {

constexpr qint64 startMs = 1'738'314'902'000;  // 2025-01-31T09:15:02Z
const QString startStamp = "2025-01-31T09:15:02.000000Z";

QString readText(const QString& path) {
    return QString::fromUtf8(vellis::testing::readFileBytes(path));
}

void writeText(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

QStringList linesOf(const QString& text) {
    QStringList lines = text.split(u'\n');
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    return lines;
}

class EventLogTest : public ::testing::Test {
protected:
    QString current() const { return folder.file(EventLog::currentFileName); }
    QString older() const { return folder.file(EventLog::olderFileName); }
    QString written() {
        log.waitForWrites();
        return readText(current());
    }

    TempFolder folder;
    ManualClock clock{startMs};
    EventLog log{clock};
};

}  // namespace

TEST_F(EventLogTest, WritesOneLinePerEventAfterInit) {
    runTask(log.init(folder.path()));
    EXPECT_TRUE(log.isReady());
    log.log("app.start", "linux Debian 12 build=7");
    clock.advance(1);
    log.log("update.check-failed", "");
    EXPECT_EQ(written(), startStamp + " app.start linux Debian 12 build=7\n" +
                             "2025-01-31T09:15:02.001000Z update.check-failed\n");
}

TEST_F(EventLogTest, LinesLoggedBeforeReadyWaitAndOnlyTheLatest128AreKept) {
    for (int i = 1; i <= 130; ++i) log.log("early", QString::number(i));
    EXPECT_FALSE(log.isReady());
    EXPECT_FALSE(QFile::exists(current()));

    runTask(log.init(folder.path()));
    log.log("late");
    const QStringList lines = linesOf(written());
    ASSERT_EQ(lines.size(), 129);
    for (int i = 0; i < 128; ++i) EXPECT_EQ(lines[i], startStamp + " early " + QString::number(i + 3));
    EXPECT_EQ(lines.last(), startStamp + " late");
}

TEST_F(EventLogTest, WithoutTheFolderNothingIsEverWritten) {
    log.log("early");
    const QString missing = folder.file("no-such-folder");
    runTask(log.init(missing));
    log.log("late");
    log.waitForWrites();
    EXPECT_TRUE(log.isReady());
    EXPECT_TRUE(log.isDisabled());
    EXPECT_FALSE(QFile::exists(missing));
    EXPECT_EQ(runTask(log.readForSubmission()), std::nullopt);
}

TEST_F(EventLogTest, AWriteFailureTurnsTheLogOffForTheRestOfTheRun) {
    // Both fail for any user, root included: the folder vanished, or a folder took the file's place.
    const std::function<void(const QString&)> breakages[] = {
        [](const QString& dir) { QDir(dir).removeRecursively(); },
        [](const QString& dir) {
            QFile::remove(dir + "/" + EventLog::currentFileName);
            QDir(dir).mkdir(EventLog::currentFileName);
        },
    };
    for (const auto& breakIt : breakages) {
        TempFolder root;
        const QString dir = root.file("support");
        QDir().mkpath(dir);
        EventLog local(clock);
        runTask(local.init(dir));
        local.log("first");
        local.waitForWrites();
        breakIt(dir);
        local.log("lost");
        local.waitForWrites();
        EXPECT_TRUE(local.isDisabled());

        // Repairing the folder does not bring the log back during this run.
        QDir(dir).removeRecursively();
        QDir().mkpath(dir);
        local.log("still lost");
        local.waitForWrites();
        EXPECT_FALSE(QFile::exists(dir + "/" + EventLog::currentFileName));
        EXPECT_EQ(runTask(local.readForSubmission()), std::nullopt);
    }
}

TEST_F(EventLogTest, RotatesIntoTheSingleOlderFileWhenTheNextLineWouldPassTheLimit) {
    writeText(older(), "ancient\n");
    // "<stamp> e" plus its line break is 30 characters.
    const qint64 lineSize = (startStamp + " e").size() + 1;
    writeText(current(), QByteArray(EventLog::rotateAtCharacters - lineSize - 1, 'x') + '\n');
    runTask(log.init(folder.path()));

    log.log("e");  // fills the file exactly to the limit: no rotation
    log.waitForWrites();
    EXPECT_EQ(QFileInfo(current()).size(), EventLog::rotateAtCharacters);
    EXPECT_EQ(readText(older()), "ancient\n");

    log.log("f");
    EXPECT_EQ(written(), startStamp + " f\n");
    const QString previous = readText(older());
    EXPECT_EQ(previous.size(), EventLog::rotateAtCharacters);
    EXPECT_TRUE(previous.endsWith(startStamp + " e\n"));
}

// The log tells what the person did and when: no one else on the machine may read it.
TEST_F(EventLogTest, EveryLogFileIsReadableByItsOwnerAlone) {
    const vellis::testing::CommonUmask umask;
    {
        TempFolder fresh;
        EventLog first{clock};
        runTask(first.init(fresh.path()));
        first.log("app.start");
        first.waitForWrites();
        EXPECT_EQ(vellis::testing::modeOf(fresh.file(EventLog::currentFileName)), 0600u);
    }

    // Files an earlier build left open to others, and the file a rotation starts.
    writeText(older(), "ancient\n");
    writeText(current(), QByteArray(EventLog::rotateAtCharacters - 10, 'x') + '\n');
    ASSERT_EQ(vellis::testing::modeOf(current()), 0644u);
    runTask(log.init(folder.path()));
    EXPECT_EQ(vellis::testing::modeOf(current()), 0600u);
    EXPECT_EQ(vellis::testing::modeOf(older()), 0600u);
    log.log("rotating");
    EXPECT_EQ(written(), startStamp + " rotating\n");
    EXPECT_EQ(vellis::testing::modeOf(current()), 0600u);
    EXPECT_EQ(vellis::testing::modeOf(older()), 0600u);
}

TEST_F(EventLogTest, KeepsEachThreadsOrderAndLosesNothingUnderConcurrentLogging) {
    runTask(log.init(folder.path()));
    constexpr int threads = 4, perThread = 1000;  // stays below one rotation
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back([this, t] {
            for (int i = 0; i < perThread; ++i) log.log("worker.tick", QString("%1 %2").arg(t).arg(i));
        });
    for (auto& worker : workers) worker.join();

    const QStringList lines = linesOf(readText(older()) + written());
    ASSERT_EQ(lines.size(), threads * perThread);
    std::vector<int> nextOf(threads, 0);
    for (const QString& line : lines) {
        const QStringList parts = line.split(u' ');
        ASSERT_EQ(parts.size(), 4) << line;
        const int t = parts[2].toInt(), i = parts[3].toInt();
        ASSERT_EQ(i, nextOf[t]) << "thread " << t << " out of order";
        ++nextOf[t];
    }
}

TEST_F(EventLogTest, AtStartALoneTrailingAppStartLineIsDropped) {
    const QByteArray startLine = "2025-01-30T08:00:00.000000Z app.start linux 12 build=6";
    const QByteArray longStart = "2025-01-30T08:00:00.000000Z app.start " + QByteArray(5000, 'z');
    struct Case {
        const char* name;
        QByteArray before, after;
    };
    const Case cases[] = {
        {"only a start line", startLine + "\n", ""},
        {"start then empty lines", "t0 sync.error x\n" + startLine + "\n\n\n", "t0 sync.error x\n"},
        {"start with CRLF", "t0 a\r\n" + startLine + "\r\n", "t0 a\r\n"},
        {"start without line break", startLine, ""},
        {"start followed by an event", startLine + "\nt1 sync.error y\n", startLine + "\nt1 sync.error y\n"},
        {"longer event name", "t0 a\nt1 app.starter\n", "t0 a\nt1 app.starter\n"},
        {"hyphenated name", "t0 a\nt1 app.start-up\n", "t0 a\nt1 app.start-up\n"},
        {"only line breaks", "\n\n", "\n\n"},
        {"start line longer than the window", QByteArray(100, 'q') + "\n" + longStart + "\n",
         QByteArray(100, 'q') + "\n" + longStart + "\n"},
        {"start line in a long file", QByteArray(6000, 'q') + "\n" + startLine + "\n",
         QByteArray(6000, 'q') + "\n"},
    };
    for (const auto& c : cases) {
        TempFolder dir;
        writeText(dir.file(EventLog::currentFileName), c.before);
        EventLog fresh(clock);
        runTask(fresh.init(dir.path()));
        fresh.waitForWrites();
        EXPECT_EQ(readText(dir.file(EventLog::currentFileName)).toUtf8(), c.after) << c.name;
        fresh.log("app.start", "linux 12 build=7");
        fresh.waitForWrites();
        EXPECT_EQ(readText(dir.file(EventLog::currentFileName)).toUtf8(),
                  c.after + (startStamp + " app.start linux 12 build=7\n").toUtf8())
            << c.name;
    }
}

TEST_F(EventLogTest, SubmissionIsTheRecentLogStartingAtAWholeLine) {
    EXPECT_EQ(runTask(log.readForSubmission()), std::nullopt) << "not ready yet";
    runTask(log.init(folder.path()));
    EXPECT_EQ(runTask(log.readForSubmission()), std::nullopt) << "empty log";

    // About 200,000 characters in lines of about 100.
    QByteArray olderText, currentText;
    for (int i = 0; i < 1000; ++i) {
        olderText += "old " + QByteArray::number(i) + " " + QByteArray(90, 'o') + "\n";
        currentText += "new " + QByteArray::number(i) + " " + QByteArray(90, 'c') + "\n";
    }
    writeText(older(), olderText);
    writeText(current(), currentText);
    log.log("after");  // queued behind nothing, but submission must wait for it

    const std::optional<QString> text = runTask(log.readForSubmission());
    ASSERT_TRUE(text.has_value());
    EXPECT_LE(text->size(), EventLog::maxSubmissionCharacters);
    EXPECT_GT(text->size(), EventLog::maxSubmissionCharacters - 200);
    EXPECT_TRUE(text->startsWith("old ")) << text->left(40);
    const QString full = readText(older()) + readText(current());
    EXPECT_TRUE(full.endsWith(*text));
    EXPECT_EQ(full.at(full.size() - text->size() - 1), u'\n');
    EXPECT_TRUE(text->endsWith(startStamp + " after\n"));
}

TEST_F(EventLogTest, ErrorsAreLoggedWithTheirTypeAndMessageAndAForeignOneAsUnknown) {
    runTask(log.init(folder.path()));
    log.error("error.uncaught", VellisError("disk full\nsecond line"));
    log.error("error.uncaught", std::runtime_error("bad"));
    log.errorOfUnknownType("error.uncaught");
    EXPECT_EQ(linesOf(written()), (QStringList{startStamp + " error.uncaught VellisError: disk full",
                                               startStamp + " error.uncaught std::runtime_error: bad",
                                               startStamp + " error.uncaught unknown: "}));
}
