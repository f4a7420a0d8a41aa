// Runs one hour of synthetic 16 kHz speech through framing, energy, segmentation and stitching, and
// reports how much faster than real time that is (real_time_factor = audio seconds per second).
#include "core/pipeline/audio/PcmFramer.h"
#include "core/pipeline/audio/Segmenter.h"
#include "core/pipeline/audio/TranscriptStitcher.h"
#include "platform/audio/AudioFormat.h"

#include <QString>
#include <QStringList>
#include <QtEndian>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>

namespace {

constexpr int kAudioSeconds = 3600;
constexpr int kChunkBytes = 3'200;  // 100 ms, as a microphone delivers it

// Speech-like bursts of a tone with a quiet second now and then, so both cut kinds happen.
QByteArray syntheticHour() {
    QByteArray pcm(qsizetype(kAudioSeconds) * vellis::audio::kBytesPerSecond, '\0');
    const qsizetype samples = pcm.size() / 2;
    for (qsizetype i = 0; i < samples; ++i) {
        const qsizetype second = i / vellis::audio::kSampleRate;
        const bool isQuiet = second % 23 == 22;
        const double value = isQuiet ? 0.0 : 6000.0 * std::sin(double(i) * 0.07);
        qToLittleEndian(qint16(value), pcm.data() + 2 * i);
    }
    return pcm;
}

// A recogniser-like text per segment whose first words repeat the end of the previous one.
QString segmentText(int index) {
    QStringList words;
    for (int w = 0; w < 70; ++w) words.append(QStringLiteral("word%1").arg(index * 64 + w));
    words[3] += QLatin1Char(',');
    return words.join(QLatin1Char(' '));
}

void SegmentAndStitchOneHour(benchmark::State& state) {
    const QByteArray pcm = syntheticHour();
    double processingSeconds = 0.0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        vellis::PcmFramer framer;
        vellis::Segmenter segmenter(vellis::audio::kSampleRate, 20);
        vellis::TranscriptStitcher stitcher;
        int segments = 0;
        for (qsizetype offset = 0; offset < pcm.size(); offset += kChunkBytes) {
            const QByteArrayView chunk =
                QByteArrayView(pcm).sliced(offset, std::min<qsizetype>(kChunkBytes, pcm.size() - offset));
            for (const QByteArray& frame : framer.addChunk(chunk)) {
                const bool isVoiced = vellis::frameRms(frame) >= vellis::audio::kVoicedRms;
                if (auto segment = segmenter.addFrame(frame, isVoiced)) stitcher.add(segmentText(segments++));
            }
        }
        if (segmenter.flush()) stitcher.add(segmentText(segments++));
        benchmark::DoNotOptimize(stitcher.text().size());
        processingSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.counters["segments"] = segments;
    }
    state.counters["real_time_factor"] =
        benchmark::Counter(double(kAudioSeconds) * double(state.iterations()) / processingSeconds);
}

}  // namespace

BENCHMARK(SegmentAndStitchOneHour)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
