// Keeping a recording: one hour of 16 kHz mono PCM encoded to AAC (.m4a) as the desktop host does
// it, next to writing the same PCM as WAV (the fallback when encoding fails), in the same run.
// real_time_factor = seconds of audio handled per second; aac_vs_wav = how many times longer AAC takes.
#include "base/framework/RunOnWorker.h"
#include "core/pipeline/audio/WavFile.h"
#include "platform/audio/AacFileEncoder.h"
#include "platform/audio/AudioFormat.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <QCoro/QCoroTask>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>

namespace {

constexpr int kAudioSeconds = 3600;

void ensureApplication() {
    static int argc = 1;
    static char name[] = "AacEncodeBench";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
}

// Speech-like: a wavering tone in bursts with a quiet second now and then, written a second at a time.
void writeOneHourOfPcm(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) qFatal("cannot write %s", qPrintable(path));
    QByteArray second(vellis::audio::kBytesPerSecond, Qt::Uninitialized);
    for (int s = 0; s < kAudioSeconds; ++s) {
        for (int i = 0; i < vellis::audio::kSampleRate; ++i) {
            const double t = double(s * vellis::audio::kSampleRate + i) / vellis::audio::kSampleRate;
            const double value =
                s % 23 == 22 ? 0.0 : 6000.0 * std::sin(2.0 * M_PI * (180.0 + 40.0 * std::sin(t)) * t);
            qToLittleEndian(qint16(value), second.data() + 2 * i);
        }
        file.write(second);
    }
}

double secondsOf(QCoro::Task<>&& task) {
    const auto start = std::chrono::steady_clock::now();
    QCoro::waitFor(std::move(task));
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void EncodeOneHourAacVersusWav(benchmark::State& state) {
    ensureApplication();
    QTemporaryDir folder;
    const QString pcm = folder.filePath("hour.pcm");
    writeOneHourOfPcm(pcm);
    double aacSeconds = 0.0;
    double wavSeconds = 0.0;
    for (auto _ : state) {
        aacSeconds += secondsOf(vellis::runOnWorker([&] {
            vellis::encodePcmFileToAac(pcm, folder.filePath("hour.m4a"), vellis::audio::kSampleRate, 1);
        }));
        wavSeconds += secondsOf(vellis::pcmFileToWav(pcm, folder.filePath("hour.wav")));
    }
    const double audio = double(kAudioSeconds) * double(state.iterations());
    state.counters["aac_real_time_factor"] = audio / aacSeconds;
    state.counters["wav_real_time_factor"] = audio / wavSeconds;
    state.counters["aac_vs_wav"] = aacSeconds / wavSeconds;
    state.counters["aac_bytes"] = double(QFile(folder.filePath("hour.m4a")).size());
}

}  // namespace

BENCHMARK(EncodeOneHourAacVersusWav)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

BENCHMARK_MAIN();
