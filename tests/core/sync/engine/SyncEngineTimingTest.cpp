/*
 * Runs the sync engine against a scripted service with replaced time sources, to check when a pull
 * gives way to the event loop and when a silent request is abandoned. Sealed notebook rows in the
 * service's log give a pull something to merge. One fixture hands the engine a clock that moves a
 * fixed step per read and timers that count zero-length waits; the other hands it timers moved by
 * hand, so a long timeout passes at once. Both then compare the device's row count and watermarks
 * with what should have been written.
 */
#include "core/sync/engine/SyncDeviceFixture.h"

#include "ManualClock.h"
#include "core/sync/SyncApiException.h"

#include <QDateTime>

namespace vellis::testing {
namespace {

const QString kOther = QStringLiteral("node-x");

// Ids are numbered from `first`, so calls with ranges that do not overlap give distinct rows:
// starts 0, 400 and 800 with 400 records each make 1200 notebooks.
CrdtChangeset notebookRows(int first, int records) {
    const Hlc clock(QDateTime::currentMSecsSinceEpoch() * 1000, 0, kOther);
    CrdtTableRecords table{QStringLiteral("notebooks"), {}};
    for (int i = first; i < first + records; ++i) {
        // The explicit qint64 and double pick the variant alternative of each cell, and
        // std::monostate leaves deleted_at without a value, in step with is_deleted being 0.
        table.records.push_back(CrdtRecord{{QStringLiteral("id"), QStringLiteral("nb-%1").arg(i)},
                                           {QStringLiteral("name"), QStringLiteral("N%1").arg(i)},
                                           {QStringLiteral("position"), double(i)},
                                           {QStringLiteral("created_at"), qint64(0)},
                                           {QStringLiteral("deleted_at"), std::monostate{}},
                                           {QStringLiteral("is_deleted"), qint64(0)},
                                           {QStringLiteral("hlc"), clock},
                                           {QStringLiteral("node_id"), kOther},
                                           {QStringLiteral("modified"), clock}});
    }
    return {table};
}

// Reads one step later on every call, as if each piece of work between two reads took that long.
class SteppingClock final : public Clock {
public:
    explicit SteppingClock(qint64 stepMs) : _stepMs(stepMs) {}
    // Advances before it returns, so the first read is already one step past the start. The other
    // two readings go through this one and move the clock as well.
    qint64 nowMs() const override { return _nowMs += _stepMs; }
    qint64 nowUs() const override { return nowMs() * 1000; }
    QDateTime nowLocal() const override { return QDateTime::fromMSecsSinceEpoch(nowMs()); }

private:
    qint64 _stepMs;
    mutable qint64 _nowMs = 1'700'000'000'000;
};

// Event-loop timers that count the zero-length waits: the engine's yields. They really wait.
class CountingTimers final : public TimerFactory {
public:
    std::unique_ptr<Timer> singleShot(int ms, std::function<void()> callback) override {
        // A longer one-shot wait, such as a timeout, is passed on without being counted, so it
        // cannot inflate the number of yields.
        if (ms == 0) ++yields;
        return QtTimerFactory::instance().singleShot(ms, std::move(callback));
    }
    std::unique_ptr<Timer> periodic(int ms, std::function<void()> callback) override {
        return QtTimerFactory::instance().periodic(ms, std::move(callback));
    }
    int yields = 0;
};

struct YieldCase {
    const char* name;
    qint64 stepMs;
    int yields;
};

class PullYields : public SyncEngineTest, public ::testing::WithParamInterface<YieldCase> {};

// Three items of 400 records merge as three batches; the engine yields after a batch only once
// 24 ms have passed on its clock since the last yield.
TEST_P(PullYields, ToTheEventLoopBetweenBatchesOnce24MsHavePassed) {
    for (int item = 0; item < 3; ++item)
        log().append(kEmail, kOther, SealedPayloads::sealChangeset(syncKey, notebookRows(item * 400, 400)));
    // The options carry plain pointers to the clock and the timers. Both are declared before the
    // device, so they are destroyed after it.
    SteppingClock clock(GetParam().stepMs);
    CountingTimers timers;
    auto b = device(QStringLiteral("node-b"), SyncServiceOptions{.clock = &clock, .timers = &timers});

    EXPECT_EQ(runTask(b->engine.pull()), 3);
    EXPECT_EQ(timers.yields, GetParam().yields);
    EXPECT_EQ(b->count(QStringLiteral("notebooks")), 1200);
    EXPECT_EQ(b->watermarks.pulled, 3);
}

// With a step of 0 the elapsed time stays 0 and the threshold is not reached. With 24, one further
// clock read is enough to reach it, so each of the three batches is followed by a yield, the last
// one included.
INSTANTIATE_TEST_SUITE_P(Steps, PullYields,
                         ::testing::Values(YieldCase{"NoTimePasses", 0, 0},
                                           YieldCase{"EachBatchTakes24Ms", 24, 3}),
                         [](const auto& info) { return std::string(info.param.name); });

struct StallCase {
    const char* name;
    bool push;
    QByteArray method;
    QByteArray endpoint;
};

class StalledRequests : public SyncEngineTest, public ::testing::WithParamInterface<StallCase> {
protected:
    // Gives both operations one task type, so the test body can hold either; the item count that
    // pull returns is dropped here.
    static QCoro::Task<> pushOrPull(SyncService& engine, bool push) {
        if (push) {
            co_await engine.push();
        } else {
            co_await engine.pull();
        }
    }
};

// The engine's own client gives up on a request that moved nothing for 60 s of its timers; the
// operation fails as a network failure and no watermark moves.
TEST_P(StalledRequests, AreAbandonedAfterSixtySecondsAsNetworkFailures) {
    const StallCase& stall = GetParam();
    log().append(kEmail, kOther, SealedPayloads::sealChangeset(syncKey, notebookRows(0, 5)));
    ManualClock timers;
    auto b = device(QStringLiteral("node-b"),
                    SyncServiceOptions{.baseAddress = service.baseAddress(), .timers = &timers});
    // Gives the push case a local change to send. The row count is taken after this, so the final
    // comparison already includes it.
    runTask(b->notebookRepository.createNotebook(QStringLiteral("Local")));
    const int notebooksBefore = b->count(QStringLiteral("notebooks"));
    // Forgets earlier requests, so that the wait for one request below can be met only by the one
    // under test.
    service.clearRequests();
    service.holdNext(stall.method, stall.endpoint);

    auto running = pushOrPull(b->engine, stall.push);
    // Time may move only once the request is in flight; advancing earlier would not measure the
    // stall of this request.
    ASSERT_TRUE(service.waitForRequests(1));
    // Stops 1 ms short of the limit, at 59,999 of 60,000 ms, where the task must still be pending.
    // The single millisecond after that pins the limit exactly.
    timers.advance(std::chrono::milliseconds(SyncService::kStallTimeout).count() - 1);
    processEvents();
    EXPECT_FALSE(running.isReady());

    timers.advance(1);
    try {
        runTask(std::move(running));
        ADD_FAILURE() << "the stalled request did not fail";
    } catch (const SyncApiException& failure) {
        // Status 0 means that no HTTP answer arrived, which tells this failure from a refusal by
        // the service.
        EXPECT_EQ(failure.statusCode(), 0);
    }
    EXPECT_EQ(b->watermarks.pulled, 0);
    EXPECT_EQ(b->watermarks.cursorWrites, 0);
    EXPECT_EQ(b->watermarks.pushCursor, 0);
    EXPECT_FALSE(b->watermarks.pushedHlc);
    EXPECT_EQ(b->count(QStringLiteral("notebooks")), notebooksBefore);
    service.releaseHeld();
    processEvents();
}

INSTANTIATE_TEST_SUITE_P(Requests, StalledRequests,
                         ::testing::Values(StallCase{"Push", true, "POST", "/sync/push"},
                                           StallCase{"Pull", false, "GET", "/sync/pull"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vellis::testing
