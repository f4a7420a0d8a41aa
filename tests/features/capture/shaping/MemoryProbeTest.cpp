#include "features/capture/shaping/MemoryProbe.h"

#include "ManualClock.h"
#include "QtPrinting.h"
#include "TestSupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <deque>

namespace vellis {
namespace {

using testing::ManualClock;

constexpr qint64 kMiB = 1'048'576;

DeviceStatsSnapshot memory(std::optional<qint64> footprint, std::optional<qint64> available) {
    DeviceStatsSnapshot snapshot;
    snapshot.physFootprintBytes = footprint;
    snapshot.availableBytes = available;
    return snapshot;
}

// Answers the samples in order, each a little later on a real timer, as the host does.
class MemoryProbeTest : public ::testing::Test {
protected:
    MemoryProbe::Sampler sampler() {
        return [this]() -> QCoro::Task<std::optional<DeviceStatsSnapshot>> {
            ++reads;
            std::optional<DeviceStatsSnapshot> answer;
            if (!answers.empty()) {
                answer = answers.front();
                answers.pop_front();
            }
            co_await testing::suspendFor(2);
            ++answered;
            co_return answer;
        };
    }

    void waitForAnswers() {
        QElapsedTimer timer;
        timer.start();
        while (answered < reads && timer.elapsed() < 5'000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }

    ManualClock clock;
    std::deque<std::optional<DeviceStatsSnapshot>> answers;
    int reads = 0;
    int answered = 0;
    QStringList console;
};

TEST_F(MemoryProbeTest, SamplesAtOnceAndEveryFifteenSecondsKeepingThePeakAndTheLowestAvailable) {
    answers = {memory(300 * kMiB, 2'000 * kMiB), memory(700 * kMiB + 5, std::nullopt),
               memory(std::nullopt, 900 * kMiB), std::nullopt, memory(500 * kMiB, 1'500 * kMiB)};
    MemoryProbe probe(clock, sampler(), [this](const QString& line) { console << line; });
    probe.start();
    probe.start();  // already running: no second timer, no extra sample
    waitForAnswers();
    EXPECT_EQ(reads, 1);
    EXPECT_EQ(probe.peakFootprintBytes(), 300 * kMiB);

    clock.advance(14'999);
    EXPECT_EQ(reads, 1);
    for (int i = 0; i < 4; ++i) {
        clock.advance(i == 0 ? 1 : 15'000);
        waitForAnswers();
    }
    EXPECT_EQ(reads, 5);
    EXPECT_EQ(probe.peakFootprintBytes(), 700 * kMiB + 5);
    EXPECT_EQ(probe.lowestAvailableBytes(), 900 * kMiB);

    probe.stop();
    probe.stop();
    EXPECT_EQ(console, QStringList{"[mem] peak footprint: 700 MB  min available: 900 MB  limit: 4096 MB"});
    clock.advance(60'000);
    EXPECT_EQ(reads, 5);
    EXPECT_EQ(clock.activeTimerCount(), 0);
}

TEST_F(MemoryProbeTest, ASampleAnsweringAfterTheStopIsNotCounted) {
    answers = {memory(100 * kMiB, std::nullopt), memory(900 * kMiB, 10 * kMiB)};
    MemoryProbe probe(clock, sampler(), [this](const QString& line) { console << line; });
    probe.start();
    waitForAnswers();
    clock.advance(15'000);  // the second sample is on its way
    probe.stop();
    waitForAnswers();
    EXPECT_EQ(probe.peakFootprintBytes(), 100 * kMiB);
    EXPECT_EQ(probe.lowestAvailableBytes(), std::nullopt);
    EXPECT_EQ(console, QStringList{"[mem] peak footprint: 100 MB"});
}

TEST_F(MemoryProbeTest, WithoutAnyFigureThePeakIsNoneAndTheLineSaysZero) {
    answers = {std::nullopt};
    {
        MemoryProbe probe(clock, sampler(), [this](const QString& line) { console << line; });
        probe.start();
        waitForAnswers();
        EXPECT_EQ(probe.peakFootprintBytes(), std::nullopt);
    }  // leaving stops it
    EXPECT_EQ(console, QStringList{"[mem] peak footprint: 0 MB"});
}

TEST_F(MemoryProbeTest, ByDefaultTheLineIsForDevelopersWhoTurnItsCategoryOn) {
    answers = {memory(300 * kMiB, std::nullopt), memory(300 * kMiB, std::nullopt)};
    const auto shapeOnce = [this] {
        MemoryProbe probe(clock, sampler());
        probe.start();
        waitForAnswers();
    };
    testing::CapturedStderr console;
    shapeOnce();
    const QByteArray said = console.text();
    EXPECT_TRUE(said.isEmpty()) << said.toStdString();

    testing::CapturedLogCategory category(QStringLiteral("vellis.capture.memory"));
    shapeOnce();
    EXPECT_EQ(category.messages(), QStringList{"[mem] peak footprint: 300 MB"});
}

TEST(MemoryProbeLine, RoundsDownToWholeMebibytes) {
    EXPECT_EQ(MemoryProbe::summaryLine(2 * kMiB - 1, kMiB - 1),
              "[mem] peak footprint: 1 MB  min available: 0 MB  limit: 4096 MB");
}

}  // namespace
}  // namespace vellis
