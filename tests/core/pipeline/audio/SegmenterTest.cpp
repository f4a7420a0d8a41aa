#include "core/pipeline/audio/PcmFramer.h"
#include "core/pipeline/audio/Segmenter.h"
#include "platform/audio/AudioFormat.h"

#include <QtEndian>

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace vellis {
namespace {

constexpr int kFrame = audio::kFrameBytes;

// A frame whose bytes name it, so tests can tell which frames a segment holds.
QByteArray frameNumber(int index) {
    QByteArray frame(kFrame, '\0');
    for (int i = 0; i < kFrame; i += 4) qToLittleEndian(quint32(index), frame.data() + i);
    return frame;
}

struct FrameRun {
    int frames;
    bool isVoiced;
};

struct Outcome {
    std::vector<qsizetype> segmentBytes;
    std::optional<qsizetype> tailBytes;
};

Outcome segmentRuns(int targetSeconds, const std::vector<FrameRun>& runs) {
    Segmenter segmenter(audio::kSampleRate, targetSeconds);
    Outcome outcome;
    int index = 0;
    for (const FrameRun& run : runs) {
        for (int i = 0; i < run.frames; ++i) {
            if (auto segment = segmenter.addFrame(frameNumber(index++), run.isVoiced)) {
                outcome.segmentBytes.push_back(segment->size());
            }
        }
    }
    if (auto tail = segmenter.flush()) outcome.tailBytes = tail->size();
    return outcome;
}

TEST(Segmenter, CutsAtByteExactPositions) {
    struct Case {
        const char* name;
        int targetSeconds;
        std::vector<FrameRun> runs;
        std::vector<qsizetype> segmentBytes;
        std::optional<qsizetype> tailBytes;
    };
    const std::vector<Case> cases = {
        // 28 s = 896,000 bytes = exactly 875 frames; 2 s overlap then 25 frames.
        {"continuous speech is forced at target + 8 s", 20, {{900, true}}, {896'000}, 64'000 + 25 * kFrame},
        // After the overlap, 813 frames are needed to reach 28 s again (812.5 would do).
        {"second forced cut starts from the overlap",
         20,
         {{1800, true}},
         {896'000, 64'000 + 813 * kFrame},
         64'000 + 112 * kFrame},
        // 53 s = 1,696,000 bytes, reached by the 1,657th frame.
        {"a longer target moves the forced cut", 45, {{2000, true}}, {1657 * kFrame}, 64'000 + 343 * kFrame},
        {"first quiet frame after the target cuts, including that frame",
         20,
         {{700, true}, {5, false}},
         {701 * kFrame},
         std::nullopt},
        // 625 frames are exactly 20 s.
        {"silence cuts as soon as the target is reached", 20, {{630, false}}, {625 * kFrame}, std::nullopt},
        {"quiet frames before the target do not cut", 20, {{300, false}, {300, true}}, {}, 600 * kFrame},
        {"speech below the maximum is not forced", 20, {{874, true}}, {}, 874 * kFrame},
    };
    for (const Case& c : cases) {
        const Outcome outcome = segmentRuns(c.targetSeconds, c.runs);
        EXPECT_EQ(outcome.segmentBytes, c.segmentBytes) << c.name;
        EXPECT_EQ(outcome.tailBytes, c.tailBytes) << c.name;
    }
}

TEST(Segmenter, ForcedCutReplaysTheLastTwoSecondsInTheNextSegment) {
    Segmenter segmenter(audio::kSampleRate, 20);
    std::optional<QByteArray> first;
    int index = 0;
    while (!first) first = segmenter.addFrame(frameNumber(index++), true);
    std::optional<QByteArray> second;
    while (!second) second = segmenter.addFrame(frameNumber(index++), true);
    EXPECT_EQ(second->first(64'000), first->last(64'000));
    EXPECT_EQ(second->sliced(64'000, kFrame), frameNumber(875));
}

TEST(Segmenter, QuietCutCarriesNothingOver) {
    Segmenter segmenter(audio::kSampleRate, 20);
    for (int i = 0; i < 625; ++i) ASSERT_FALSE(segmenter.addFrame(frameNumber(i), true));
    ASSERT_TRUE(segmenter.addFrame(frameNumber(625), false));
    EXPECT_EQ(segmenter.bufferedBytes(), 0);
}

TEST(Segmenter, FlushDropsTailsShorterThanSixTenthsOfASecond) {
    struct Case {
        qsizetype buffered;
        bool isReturned;
    };
    for (const Case& c : {Case{19'199, false}, Case{19'200, true}, Case{0, false}}) {
        Segmenter segmenter(audio::kSampleRate, 20);
        if (c.buffered > 0) segmenter.addFrame(QByteArray(c.buffered, '\x01'), true);
        const std::optional<QByteArray> tail = segmenter.flush();
        EXPECT_EQ(tail.has_value(), c.isReturned) << c.buffered;
        if (tail) {
            EXPECT_EQ(tail->size(), c.buffered);
        }
        EXPECT_EQ(segmenter.bufferedBytes(), 0) << c.buffered;
    }
}

// Microphone chunks of uneven sizes, framed and judged by energy as capture does.
TEST(Segmenter, SegmentsAFramedStreamByItsLoudness) {
    PcmFramer framer;
    Segmenter segmenter(audio::kSampleRate, 20);
    auto tone = [](qsizetype bytes, qint16 amplitude) {
        QByteArray pcm(bytes, '\0');
        for (qsizetype i = 0; i + 1 < bytes; i += 2)
            qToLittleEndian(qint16((i / 2) % 2 ? amplitude : -amplitude), pcm.data() + i);
        return pcm;
    };
    // 22 s of speech, 1 s of silence, 3 s of speech, sent in 3,000-byte chunks.
    const QByteArray stream = tone(22 * 32'000, 2000) + tone(32'000, 0) + tone(3 * 32'000, 2000);
    std::vector<qsizetype> segments;
    for (qsizetype offset = 0; offset < stream.size(); offset += 3000) {
        for (const QByteArray& frame : framer.addChunk(
                 QByteArrayView(stream).sliced(offset, std::min<qsizetype>(3000, stream.size() - offset)))) {
            if (auto segment = segmenter.addFrame(frame, frameRms(frame) >= audio::kVoicedRms)) {
                segments.push_back(segment->size());
            }
        }
    }
    // 22 s = 687.5 frames: frame 688 is half speech (RMS ~1414, voiced); frame 689 is the first quiet one.
    EXPECT_EQ(segments, std::vector<qsizetype>{689 * kFrame});
    const std::optional<QByteArray> tail = segmenter.flush();
    ASSERT_TRUE(tail);
    // 26 s in total, minus the segment, minus the bytes the framer still holds.
    EXPECT_EQ(tail->size() + framer.carriedBytes(), 26 * 32'000 - 689 * kFrame);
}

}  // namespace
}  // namespace vellis
