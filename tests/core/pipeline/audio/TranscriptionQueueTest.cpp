#include "core/pipeline/audio/AsyncEvent.h"
#include "core/pipeline/audio/TranscriptionQueue.h"

#include "TestSupport.h"

#include <QFile>

#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <set>
#include <stdexcept>
#include <utility>
#include <vector>

namespace vellis {
namespace {

using testing::runTask;

// A queue whose segment files land in a temp folder and whose transcriptions wait until the test
// answers them one by one, so the test sees exactly what runs at which moment.
class QueueFixture : public ::testing::Test {
protected:
    struct Result {
        int index;
        QString text;
        bool operator==(const Result&) const = default;
    };

    QueueFixture()
        : queue([this](int index, QByteArray pcm) { return spill(index, std::move(pcm)); },
                [this](QString path) { return transcribe(std::move(path)); },
                [this](int index, QString text) {
                    results.push_back({index, std::move(text)});
                }) {}

    QCoro::Task<QString> spill(int index, QByteArray pcm) {
        ++spillsStarted;
        if (holdSpills) co_await spillGate.wait();
        if (failingSpills.contains(index)) throw std::runtime_error("disk full");
        const QString path = folder.file(QStringLiteral("segment-%1.wav").arg(index));
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(pcm);
        co_return path;
    }

    QCoro::Task<QString> transcribe(QString path) {
        ++running;
        maxRunning = std::max(maxRunning, running);
        started.push_back(path.section(QLatin1Char('/'), -1));
        co_await answer.wait();
        --running;
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        const QString text = QString::fromLatin1(file.readAll());
        if (text == QLatin1String("fail")) throw std::runtime_error("recogniser failed");
        co_return text;
    }

    // Nothing stays suspended past the test.
    void TearDown() override {
        while (spillGate.hasWaiters() || answer.hasWaiters()) {
            spillGate.fire();
            answer.fire();
        }
    }

    // Lets the transcription in progress finish.
    void answerOne() { answer.fire(); }
    bool segmentFileExists(int index) const {
        return QFile::exists(folder.file(QStringLiteral("segment-%1.wav").arg(index)));
    }

    testing::TempFolder folder;
    AsyncEvent answer;
    AsyncEvent spillGate;
    bool holdSpills = false;
    std::set<int> failingSpills;
    int spillsStarted = 0;
    int running = 0;
    int maxRunning = 0;
    std::vector<QString> started;
    std::vector<Result> results;
    TranscriptionQueue queue;
};

TEST_F(QueueFixture, TranscribesOneAtATimeAndReportsInOrder) {
    queue.enqueue(0, "zero");
    queue.enqueue(1, "one");
    queue.enqueue(2, "two");
    EXPECT_EQ(started, std::vector<QString>{"segment-0.wav"});
    EXPECT_EQ(queue.pendingCount(), 2);

    answerOne();
    EXPECT_EQ(results, (std::vector<Result>{{0, "zero"}}));
    EXPECT_FALSE(segmentFileExists(0));
    EXPECT_TRUE(segmentFileExists(2));

    answerOne();
    answerOne();
    EXPECT_EQ(results, (std::vector<Result>{{0, "zero"}, {1, "one"}, {2, "two"}}));
    EXPECT_EQ(maxRunning, 1);
    EXPECT_FALSE(queue.isDraining());
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(segmentFileExists(i));
}

TEST_F(QueueFixture, FailuresAreReportedAsEmptyTextsAndTheQueueGoesOn) {
    failingSpills = {1};
    queue.enqueue(0, "fail");
    queue.enqueue(1, "lost");
    queue.enqueue(2, "two");
    // A segment that could not be written is reported at once, before the ones ahead of it.
    EXPECT_EQ(results, (std::vector<Result>{{1, ""}}));

    answerOne();
    answerOne();
    EXPECT_EQ(results, (std::vector<Result>{{1, ""}, {0, ""}, {2, "two"}}));
    EXPECT_FALSE(segmentFileExists(0));
}

TEST_F(QueueFixture, SpillsRunOneAfterAnotherInSegmentOrder) {
    holdSpills = true;
    queue.enqueue(0, "zero");
    queue.enqueue(1, "one");
    EXPECT_EQ(spillsStarted, 1);
    spillGate.fire();
    EXPECT_EQ(spillsStarted, 2);
    EXPECT_EQ(started, std::vector<QString>{"segment-0.wav"});
    spillGate.fire();
    EXPECT_EQ(queue.pendingCount(), 1);
}

TEST_F(QueueFixture, PauseLetsTheRunningTranscriptionFinishThenWaits) {
    queue.enqueue(0, "zero");
    queue.enqueue(1, "one");
    queue.pause();
    answerOne();
    EXPECT_EQ(results, (std::vector<Result>{{0, "zero"}}));
    EXPECT_EQ(started.size(), 1u);
    EXPECT_FALSE(queue.isDraining());

    // Segments written while paused wait as well.
    queue.enqueue(2, "two");
    EXPECT_EQ(started.size(), 1u);
    EXPECT_EQ(queue.pendingCount(), 2);

    queue.resume();
    answerOne();
    answerOne();
    EXPECT_EQ(results, (std::vector<Result>{{0, "zero"}, {1, "one"}, {2, "two"}}));
}

TEST_F(QueueFixture, DrainToCompletionWaitsForEveryEnqueuedSegment) {
    runTask(queue.drainToCompletion());  // nothing ever enqueued: returns at once

    holdSpills = true;
    queue.enqueue(0, "zero");
    queue.enqueue(1, "one");
    bool isDrained = false;
    auto drain = [&]() -> QCoro::Task<> {
        co_await queue.drainToCompletion();
        isDrained = true;
    };
    auto waiting = drain();
    spillGate.fire();
    spillGate.fire();
    answerOne();
    EXPECT_FALSE(isDrained);
    answerOne();
    EXPECT_TRUE(isDrained);
    EXPECT_EQ(results.size(), 2u);
}

TEST_F(QueueFixture, DrainToCompletionStartsAQueueThatWasResumedWithoutWork) {
    queue.pause();
    queue.enqueue(0, "zero");
    queue.resume();
    bool isDrained = false;
    auto drain = [&]() -> QCoro::Task<> {
        co_await queue.drainToCompletion();
        isDrained = true;
    };
    auto waiting = drain();
    answerOne();
    EXPECT_TRUE(isDrained);
}

TEST_F(QueueFixture, ClearPendingDeletesUntranscribedFilesAndReportsNothingForThem) {
    queue.enqueue(0, "zero");
    queue.enqueue(1, "one");
    queue.enqueue(2, "two");
    queue.pause();
    runTask(queue.clearPending());
    EXPECT_EQ(queue.pendingCount(), 0);
    EXPECT_FALSE(segmentFileExists(1));
    EXPECT_FALSE(segmentFileExists(2));

    answerOne();
    EXPECT_EQ(results, (std::vector<Result>{{0, "zero"}}));
    queue.resume();
    EXPECT_EQ(started.size(), 1u);
}

TEST_F(QueueFixture, ADrainWaitingOnAPausedQueueEndsWhenItsSegmentsAreCleared) {
    queue.pause();
    queue.enqueue(0, "zero");
    bool isDrained = false;
    auto drain = [&]() -> QCoro::Task<> {
        co_await queue.drainToCompletion();
        isDrained = true;
    };
    auto waiting = drain();
    EXPECT_FALSE(isDrained);
    runTask(queue.clearPending());
    EXPECT_TRUE(isDrained);
}

TEST(TranscriptionQueue, DroppedWhileTranscribingReportsNothingMoreAndLeavesNoFiles) {
    testing::TempFolder folder;
    AsyncEvent answer;
    std::vector<int> reported;
    auto queue = std::make_unique<TranscriptionQueue>(
        [&](int index, QByteArray pcm) -> QCoro::Task<QString> {
            const QString path = folder.file(QString::number(index));
            QFile file(path);
            file.open(QIODevice::WriteOnly);
            file.write(pcm);
            co_return path;
        },
        [&](QString) -> QCoro::Task<QString> {
            co_await answer.wait();
            co_return QStringLiteral("late");
        },
        [&](int index, QString) { reported.push_back(index); });
    queue->enqueue(0, "zero");
    queue->enqueue(1, "one");
    queue.reset();
    answer.fire();
    EXPECT_TRUE(reported.empty());
    EXPECT_FALSE(QFile::exists(folder.file("0")));
    EXPECT_FALSE(QFile::exists(folder.file("1")));
}

}  // namespace
}  // namespace vellis
