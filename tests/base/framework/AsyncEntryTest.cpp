#include "ManualClock.h"
#include "TestSupport.h"
#include "base/framework/AsyncEntry.h"
#include "base/framework/TimerFactory.h"

#include <QElapsedTimer>
#include <QPromise>
#include <QSignalSpy>
#include <QThread>
#include <QThreadPool>

#include <QCoro/QCoroFuture>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace vellis;
using vellis::testing::ManualClock;
using vellis::testing::processEvents;

namespace {

// What a load leaves behind: whether it ran past its wait, and whether its frame is gone.
struct LoadTrace {
    bool resumed = false;
    int framesFreed = 0;
};

struct FrameProbe {
    std::shared_ptr<LoadTrace> trace;
    ~FrameProbe() { ++trace->framesFreed; }
};

QCoro::Task<QString> load(std::shared_ptr<LoadTrace> trace, std::function<QCoro::Task<>()> step,
                          QString outcome) {
    FrameProbe probe{trace};
    co_await step();
    trace->resumed = true;
    if (outcome == "fail") throw VellisError("offline");
    co_return outcome;
}

enum class Outcome { pending, value, failed, disposed };

QCoro::Task<> waitOn(QCoro::Task<QString> future, Outcome& outcome, QString& value) {
    try {
        value = co_await std::move(future);
        outcome = Outcome::value;
    } catch (const AsyncEntryDisposed&) {
        outcome = Outcome::disposed;
    } catch (const VellisError&) {
        outcome = Outcome::failed;
    }
}

bool waitUntil(const std::function<bool()>& done) {
    QElapsedTimer elapsed;
    elapsed.start();
    while (!done() && elapsed.elapsed() < 5000) processEvents(1);
    return done();
}

// Loads that really suspend: one resumes from a timer of the event loop, one from a job that
// runs on another thread.
struct Step {
    const char* name;
    std::function<QCoro::Task<>()> run;
};
const Step realSteps[] = {
    {"a timer of the event loop", [] { return sleepFor(QtTimerFactory::instance(), 20); }},
    {"a job on another thread",
     []() -> QCoro::Task<> {
         auto promise = std::make_shared<QPromise<void>>();
         QFuture<void> done = promise->future();
         promise->start();
         QThreadPool::globalInstance()->start([promise] {
             QThread::msleep(20);
             promise->finish();
         });
         co_await done;
     }},
};

}  // namespace

TEST(AsyncEntry, SettlesWithTheLoadsValueOrErrorAndWakesEveryWaiter) {
    for (const QString wanted : {"profile", "fail"}) {
        ManualClock clock;
        auto trace = std::make_shared<LoadTrace>();
        AsyncEntry<QString> entry(load(trace, [&clock] { return sleepFor(clock, 100); }, wanted));
        QSignalSpy changed(&entry, &StateNotifier::changed);
        Outcome first = Outcome::pending, second = Outcome::pending;
        QString firstValue, secondValue;
        auto a = waitOn(entry.future(), first, firstValue);
        auto b = waitOn(entry.future(), second, secondValue);
        EXPECT_TRUE(entry.state().isLoading());

        clock.advance(100);
        processEvents();
        const Outcome expected = wanted == "fail" ? Outcome::failed : Outcome::value;
        EXPECT_EQ(first, expected) << wanted.toStdString();
        EXPECT_EQ(second, expected) << wanted.toStdString();
        EXPECT_EQ(changed.count(), 1);
        EXPECT_EQ(trace->framesFreed, 1);
        if (wanted == "fail") {
            ASSERT_TRUE(entry.state().hasError());
            EXPECT_EQ(entry.state().error().message, "offline");
        } else {
            EXPECT_EQ(entry.state().value(), "profile");
            EXPECT_EQ(firstValue, "profile");
        }
    }
}

TEST(AsyncEntry, AnOwnerGoneMidLoadLeavesNoFrameBehindAndIsNeverTouchedAgain) {
    for (const Step& step : realSteps) {
        for (const bool destroyed : {false, true}) {
            SCOPED_TRACE(std::string(step.name) + (destroyed ? ", entry destroyed" : ", entry disposed"));
            auto trace = std::make_shared<LoadTrace>();
            auto entry = std::make_shared<AsyncEntry<QString>>(load(trace, step.run, "late"));
            int changes = 0;
            QObject::connect(entry.get(), &StateNotifier::changed, [&changes] { ++changes; });
            Outcome waiter = Outcome::pending;
            QString value;
            auto waiting = waitOn(entry->future(), waiter, value);

            if (destroyed)
                entry.reset();
            else
                entry->dispose();
            EXPECT_FALSE(trace->resumed);  // the load really was suspended

            ASSERT_TRUE(waitUntil([&] { return trace->framesFreed == 1 && waiter != Outcome::pending; }));
            EXPECT_TRUE(trace->resumed);
            EXPECT_EQ(waiter, Outcome::disposed);
            EXPECT_EQ(changes, 0);
            if (entry) {
                EXPECT_TRUE(entry->state().isLoading());
                Outcome later = Outcome::pending;
                auto again = waitOn(entry->future(), later, value);
                EXPECT_EQ(later, Outcome::disposed);
            }
        }
    }
}

TEST(AsyncEntry, AReadyEntryAnswersAtOnceAndKeepsItsValueAfterDisposal) {
    const auto entry = AsyncEntry<QString>::ready("now");
    EXPECT_EQ(entry->state().value(), "now");
    entry->dispose();
    Outcome outcome = Outcome::pending;
    QString value;
    auto waiting = waitOn(entry->future(), outcome, value);
    EXPECT_EQ(outcome, Outcome::value);
    EXPECT_EQ(value, "now");
}

TEST(AsyncEntry, AFailureOfAForeignTypeReachesTheWaiterUnchangedAndReadsAsUnknown) {
    ManualClock clock;
    AsyncEntry<QString> entry([](ManualClock& timers) -> QCoro::Task<QString> {
        co_await sleepFor(timers, 10);
        throw 42;
    }(clock));
    int caught = 0;
    auto waiting = [](QCoro::Task<QString> future, int& caught) -> QCoro::Task<> {
        try {
            co_await std::move(future);
        } catch (int thrown) {
            caught = thrown;
        }
    }(entry.future(), caught);

    clock.advance(10);
    processEvents();
    EXPECT_EQ(caught, 42);
    ASSERT_TRUE(entry.state().hasError());
    EXPECT_EQ(entry.state().error().typeName, "unknown");
}
