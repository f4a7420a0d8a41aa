#include "core/pipeline/audio/PcmFramer.h"

#include <QtEndian>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace vellis {
namespace {

QByteArray samples(const std::vector<qint16>& values) {
    QByteArray bytes(qsizetype(values.size()) * 2, '\0');
    for (size_t i = 0; i < values.size(); ++i) qToLittleEndian(values[i], bytes.data() + 2 * i);
    return bytes;
}

QByteArray numberedBytes(qsizetype count, int start = 0) {
    QByteArray bytes(count, '\0');
    for (qsizetype i = 0; i < count; ++i) bytes[i] = char((start + i) % 251);
    return bytes;
}

TEST(PcmFramer, HoldsBytesUntilWholeFramesAreAvailable) {
    PcmFramer framer;
    EXPECT_TRUE(framer.addChunk(numberedBytes(1000)).isEmpty());
    EXPECT_EQ(framer.carriedBytes(), 1000);

    const QList<QByteArray> frames = framer.addChunk(numberedBytes(1048, 1000));
    ASSERT_EQ(frames.size(), 2);
    EXPECT_EQ(framer.carriedBytes(), 0);
    // The stream comes out unchanged, only cut.
    EXPECT_EQ(frames[0] + frames[1], numberedBytes(2048));
}

TEST(PcmFramer, KeepsAnOddTrailingByteUntilItCompletesAFrame) {
    PcmFramer framer;
    EXPECT_EQ(framer.addChunk(numberedBytes(1025)).size(), 1);
    EXPECT_EQ(framer.carriedBytes(), 1);
    EXPECT_TRUE(framer.addChunk(numberedBytes(1022, 1025)).isEmpty());
    const QList<QByteArray> frames = framer.addChunk(numberedBytes(1, 2047));
    ASSERT_EQ(frames.size(), 1);
    EXPECT_EQ(frames[0], numberedBytes(1024, 1024));
    EXPECT_EQ(framer.carriedBytes(), 0);
}

TEST(PcmFramer, CutsALargeChunkIntoManyFrames) {
    PcmFramer framer;
    const QList<QByteArray> frames = framer.addChunk(numberedBytes(1024 * 5 + 7));
    ASSERT_EQ(frames.size(), 5);
    for (const QByteArray& frame : frames) EXPECT_EQ(frame.size(), 1024);
    EXPECT_EQ(framer.carriedBytes(), 7);
}

TEST(FrameRms, MeasuresSignedLittleEndianSamples) {
    struct Case {
        const char* name;
        QByteArray frame;
        double expected;
    };
    const std::vector<Case> cases = {
        {"silence", QByteArray(1024, '\0'), 0.0},
        {"plus and minus 500", samples({500, -500, 500, -500}), 500.0},
        {"three and four", samples({3, 4}), std::sqrt(12.5)},
        {"full scale negative", samples({-32768, -32768}), 32768.0},
        {"no samples", QByteArray(), 0.0},
        {"odd byte ignored", samples({100}) + QByteArray(1, '\x7f'), 100.0},
        {"single byte", QByteArray(1, '\x7f'), 0.0},
    };
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(frameRms(c.frame), c.expected) << c.name;
}

}  // namespace
}  // namespace vellis
