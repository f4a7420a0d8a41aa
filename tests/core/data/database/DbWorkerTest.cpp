#include "TestSupport.h"
#include "core/data/database/DbWorker.h"

#include <gtest/gtest.h>

#include <QThread>

#include <atomic>
#include <stdexcept>
#include <vector>

using namespace vellis;
using vellis::testing::runTask;

TEST(DbWorker, RunsJobsOneAtATimeInOrderOnOneThread) {
    DbWorker worker;
    std::vector<int> order;
    std::atomic<int> running{0};
    std::atomic<int> maxRunning{0};
    std::vector<QThread*> threads(20);
    std::vector<QCoro::Task<int>> tasks;
    for (int i = 0; i < 20; ++i) {
        tasks.push_back(worker.run([&, i] {
            maxRunning = std::max(maxRunning.load(), ++running);
            QThread::usleep(200);
            order.push_back(i);
            threads[i] = QThread::currentThread();
            --running;
            return i * 2;
        }));
    }
    for (int i = 0; i < 20; ++i) EXPECT_EQ(runTask(std::move(tasks[i])), i * 2);
    EXPECT_EQ(maxRunning.load(), 1);
    for (int i = 0; i < 20; ++i) EXPECT_EQ(order[i], i);
    for (QThread* t : threads) EXPECT_EQ(t, threads.front());
    EXPECT_NE(threads.front(), QThread::currentThread());
}

TEST(DbWorker, JobExceptionReachesTheAwaitingCallerWithItsType) {
    DbWorker worker;
    EXPECT_THROW(runTask(worker.run([]() -> int { throw std::out_of_range("no such row"); })),
                 std::out_of_range);
    // The worker keeps going after a failed job.
    EXPECT_EQ(runTask(worker.run([] { return 7; })), 7);
    bool ran = false;
    runTask(worker.run([&] { ran = true; }));
    EXPECT_TRUE(ran);
}
