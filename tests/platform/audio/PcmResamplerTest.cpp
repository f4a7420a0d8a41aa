#include "platform/audio/PcmResampler.h"

#include <QList>
#include <QtEndian>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace vellis {
namespace {

// One second of a 440 Hz tone at half scale, interleaved float, the same on every channel.
QByteArray floatTone(int sampleRate, int channels) {
    QByteArray pcm(qsizetype(sampleRate) * channels * 4, Qt::Uninitialized);
    for (int i = 0; i < sampleRate; ++i) {
        const float value = 0.5f * float(std::sin(2.0 * M_PI * 440.0 * i / sampleRate));
        for (int c = 0; c < channels; ++c) std::memcpy(pcm.data() + 4 * (i * channels + c), &value, 4);
    }
    return pcm;
}

QList<qint16> samplesOf(const QByteArray& pcm) {
    QList<qint16> samples;
    for (qsizetype i = 0; i + 1 < pcm.size(); i += 2)
        samples.append(qFromLittleEndian<qint16>(pcm.constData() + i));
    return samples;
}

double rms(const QList<qint16>& samples) {
    double sum = 0;
    for (qint16 s : samples) sum += double(s) * s;
    return std::sqrt(sum / samples.size());
}

// Rising zero crossings in one second: the tone's frequency.
int risingCrossings(const QList<qint16>& samples) {
    int crossings = 0;
    for (qsizetype i = 1; i < samples.size(); ++i)
        if (samples[i - 1] < 0 && samples[i] >= 0) ++crossings;
    return crossings;
}

TEST(PcmResampler, ADevicesOwnFormatBecomesSixteenKilohertzMono) {
    PcmResampler resampler({48'000, 2, PcmSampleFormat::f32});
    const QByteArray converted = resampler.convert(floatTone(48'000, 2)) + resampler.flush();
    const QList<qint16> samples = samplesOf(converted);
    EXPECT_NEAR(samples.size(), 16'000, 64);
    EXPECT_NEAR(risingCrossings(samples), 440, 2);
    // Both channels carry the same tone, so mono keeps its level: 0.5 of full scale, over √2.
    EXPECT_NEAR(rms(samples), 0.5 * 32767 / std::sqrt(2.0), 600);
}

// Chunks from a device split anywhere, even inside a sample; the result must not depend on it.
TEST(PcmResampler, ChunkBoundariesDoNotChangeTheResult) {
    const QByteArray tone = floatTone(44'100, 2);
    PcmResampler whole({44'100, 2, PcmSampleFormat::f32});
    const QByteArray inOneGo = whole.convert(tone) + whole.flush();

    PcmResampler pieces({44'100, 2, PcmSampleFormat::f32});
    QByteArray inPieces;
    for (qsizetype offset = 0; offset < tone.size(); offset += 1001)
        inPieces += pieces.convert(
            QByteArrayView(tone).sliced(offset, std::min<qsizetype>(1001, tone.size() - offset)));
    inPieces += pieces.flush();
    EXPECT_EQ(inPieces, inOneGo);
}

TEST(PcmResampler, AFormatWithoutSamplesIsRefused) {
    EXPECT_THROW(PcmResampler({0, 1, PcmSampleFormat::s16}), PcmResamplerError);
    EXPECT_THROW(PcmResampler({48'000, 0, PcmSampleFormat::s16}), PcmResamplerError);
}

}  // namespace
}  // namespace vellis
