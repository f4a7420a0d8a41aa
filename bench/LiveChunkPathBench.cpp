// The work a recording does on every microphone chunk, on arrival: one hour of 16 kHz mono PCM in
// recorder-sized chunks through framing, energy, the level meter, the segmenter and the write to
// the pending raw file, next to writing the same chunks to a file alone, in the same run.
// real_time_factor = seconds of audio handled per second; live_vs_write = how many times longer
// the live path takes than the bare write.
#include "features/capture/CaptureLevels.h"
#include "features/capture/recording/LiveChunkPath.h"
#include "features/capture/recording/PendingRawAudio.h"
#include "platform/audio/AudioFormat.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>

namespace {

constexpr int kAudioSeconds = 3600;
constexpr int kChunkBytes = 3'200;  // 100 ms, as the microphone hands it over

// Speech-like: a wavering tone in bursts with a quiet second now and then, so segments are cut at
// pauses and by force.
QByteArray oneHourOfPcm() {
    QByteArray pcm(qsizetype(kAudioSeconds) * vellis::audio::kBytesPerSecond, Qt::Uninitialized);
    const qsizetype samples = pcm.size() / 2;
    for (qsizetype i = 0; i < samples; ++i) {
        const qsizetype second = i / vellis::audio::kSampleRate;
        const double t = double(i) / vellis::audio::kSampleRate;
        const double value =
            second % 23 == 22 ? 0.0 : 6000.0 * std::sin(2.0 * M_PI * (180.0 + 40.0 * std::sin(t)) * t);
        qToLittleEndian(qint16(value), pcm.data() + 2 * i);
    }
    return pcm;
}

template <class Handle>
double secondsToFeed(const QByteArray& pcm, Handle handle) {
    const auto start = std::chrono::steady_clock::now();
    for (qsizetype offset = 0; offset < pcm.size(); offset += kChunkBytes)
        handle(QByteArrayView(pcm).sliced(offset, std::min<qsizetype>(kChunkBytes, pcm.size() - offset)));
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void LiveChunkPathOneHourVersusPlainWrite(benchmark::State& state) {
    const QByteArray pcm = oneHourOfPcm();
    QTemporaryDir folder;
    double liveSeconds = 0.0;
    double writeSeconds = 0.0;
    int segments = 0;
    for (auto _ : state) {
        {
            vellis::CaptureLevels levels;
            vellis::LiveChunkPath path(20);
            const auto raw = vellis::PendingRawAudio::create(folder.filePath("live.pcm"));
            segments = 0;
            liveSeconds += secondsToFeed(pcm, [&](QByteArrayView chunk) {
                raw->write(chunk);
                segments += int(path.addChunk(chunk, levels).segments.size());
            });
            raw->close();
        }
        {
            QFile file(folder.filePath("plain.pcm"));
            if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) qFatal("cannot write the file");
            writeSeconds +=
                secondsToFeed(pcm, [&](QByteArrayView chunk) { file.write(chunk.data(), chunk.size()); });
            file.close();
        }
    }
    const double audio = double(kAudioSeconds) * double(state.iterations());
    state.counters["real_time_factor"] = audio / liveSeconds;
    state.counters["write_real_time_factor"] = audio / writeSeconds;
    state.counters["live_vs_write"] = liveSeconds / writeSeconds;
    state.counters["segments"] = segments;
}

}  // namespace

BENCHMARK(LiveChunkPathOneHourVersusPlainWrite)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

BENCHMARK_MAIN();
