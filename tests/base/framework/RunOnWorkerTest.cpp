#include "TestSupport.h"
#include "base/framework/RunOnWorker.h"
#include "base/framework/VellisError.h"

#include <QThread>

#include <gtest/gtest.h>

#include <memory>

using namespace vellis;
using vellis::testing::runTask;

namespace {

VELLIS_DECLARE_ERROR(JobFailed, VellisError);

}  // namespace

TEST(RunOnWorker, RunsTheJobOffTheCallingThreadAndHandsBackItsResult) {
    QThread* const caller = QThread::currentThread();
    const auto [result, ranOn] = runTask(runOnWorker([] { return std::pair(42, QThread::currentThread()); }));
    EXPECT_EQ(result, 42);
    EXPECT_NE(ranOn, caller);
}

TEST(RunOnWorker, PassesTheJobsOwnExceptionBack) {
    try {
        runTask(runOnWorker([]() -> int { throw JobFailed("disk gone"); }));
        ADD_FAILURE() << "no exception";
    } catch (const JobFailed& error) {
        EXPECT_EQ(error.message(), "disk gone");
    }
    EXPECT_THROW(runTask(runOnWorker([] { throw std::out_of_range("index"); })), std::out_of_range);
}
