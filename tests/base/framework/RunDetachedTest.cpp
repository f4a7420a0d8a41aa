#include "ManualClock.h"
#include "QtPrinting.h"
#include "TestSupport.h"
#include "base/framework/RunDetached.h"
#include "base/framework/VellisError.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace vellis;
using vellis::testing::ManualClock;
using vellis::testing::runTask;
using vellis::testing::TempFolder;

namespace {

VELLIS_DECLARE_ERROR(UploadFailed, VellisError);

QCoro::Task<> failLater(ManualClock& clock, bool& reachedEnd) {
    co_await sleepFor(clock, 10);
    throw UploadFailed("server said no\nmore detail");
    reachedEnd = true;
}

QCoro::Task<> failNow() {
    throw 42;
    co_return;
}

}  // namespace

TEST(RunDetached, AnEscapedExceptionBecomesOneUncaughtErrorLine) {
    TempFolder folder;
    ManualClock clock(1'738'314'902'000);
    EventLog log(clock);
    runTask(log.init(folder.path()));

    bool reachedEnd = false;
    runDetached(failLater(clock, reachedEnd), log);
    runDetached(failNow(), log);
    clock.advance(10);  // must not throw out of the timer callback
    log.waitForWrites();

    QFile file(folder.file(EventLog::currentFileName));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(file.readAll()),
              "2025-01-31T09:15:02.000000Z error.uncaught unknown: \n"
              "2025-01-31T09:15:02.010000Z error.uncaught UploadFailed: server said no\n");
    EXPECT_FALSE(reachedEnd);
}

TEST(RunDetached, ATaskCountsAsRunningUntilItEndsWhetherItThrowsOrNot) {
    TempFolder folder;
    ManualClock clock;
    EventLog log(clock);
    runTask(log.init(folder.path()));
    const int before = detachedTasksRunning();

    bool reachedEnd = false;
    runDetached(failLater(clock, reachedEnd), log);
    runDetached(vellis::testing::suspendFor(5), log);  // waits on a real timer
    runDetached(failNow(), log);
    EXPECT_EQ(detachedTasksRunning(), before + 2);

    clock.advance(10);
    EXPECT_EQ(detachedTasksRunning(), before + 1);
    runTask(vellis::testing::suspendFor(20));
    EXPECT_EQ(detachedTasksRunning(), before);
}
