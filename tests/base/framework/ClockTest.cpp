#include "ManualClock.h"
#include "TestSupport.h"
#include "base/framework/VellisError.h"

#include <gtest/gtest.h>

#include <vector>

using namespace vellis;
using vellis::testing::ManualClock;

TEST(ManualClock, FiresTimersInDueOrderWhileAdvancing) {
    ManualClock clock(1000);
    std::vector<qint64> fired;
    auto late = clock.singleShot(300, [&] { fired.push_back(clock.nowMs()); });
    auto early = clock.singleShot(100, [&] { fired.push_back(clock.nowMs()); });
    auto tick = clock.periodic(150, [&] { fired.push_back(-clock.nowMs()); });
    clock.advance(320);
    EXPECT_EQ(fired, (std::vector<qint64>{1100, -1150, 1300, -1300}));
    EXPECT_EQ(clock.nowMs(), 1320);
}

TEST(ManualClock, CancelledOrDroppedTimersNeverFire) {
    ManualClock clock;
    int fired = 0;
    auto kept = clock.singleShot(10, [&] { ++fired; });
    kept->cancel();
    clock.singleShot(10, [&] { ++fired; });  // dropped at once
    clock.advance(50);
    EXPECT_EQ(fired, 0);
}

namespace {
QCoro::Task<> sleepThenMark(ManualClock& clock, bool& done) {
    co_await sleepFor(clock, 30 * 60 * 1000);
    done = true;
}
}  // namespace

TEST(SleepFor, CompletesAfterTheFactorysTime) {
    ManualClock clock;
    bool done = false;
    auto task = sleepThenMark(clock, done);
    clock.advance(30 * 60 * 1000 - 1);
    EXPECT_FALSE(done);
    clock.advance(1);
    EXPECT_TRUE(done);
}

namespace {
VELLIS_DECLARE_ERROR(StorageFull, VellisError);
}

TEST(VellisError, WrappedMessageHasFixedFirstLineThenTheCause) {
    StorageFull cause("disk is full");
    EXPECT_EQ(errorTypeName(cause), "StorageFull");
    EXPECT_EQ(wrapErrorMessage("Could not save the note.", cause), "Could not save the note.\ndisk is full");
    EXPECT_EQ(errorTypeName(std::out_of_range("x")), "std::out_of_range");
}
