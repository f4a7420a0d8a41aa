// Encrypting and decrypting a 128 MiB recording in the encrypted audio file format, against a
// plain chunked copy of the same file in the same run. Read the counters: "encrypt_vs_copy" and
// "decrypt_vs_copy" are time ratios (1.0 = as fast as copying), "*_peak_growth_MiB" the growth of
// the process's peak resident memory during one run, which stays near one chunk (4 MiB, sealed in
// place) whatever the file's length. The cipher's output is flushed to disk before it takes its
// name, which the copy is not; that sync is part of the ratio.

#include "core/sync/crypto/AudioCipher.h"
#include "core/sync/crypto/SyncCrypto.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <random>

namespace {

constexpr qint64 kFileBytes = 128LL * 1024 * 1024;
constexpr qint64 kCopyChunk = 4 * 1024 * 1024;
constexpr double kMiB = 1024.0 * 1024.0;

QTemporaryDir& folder() {
    static QTemporaryDir dir;
    return dir;
}

QString pathOf(const char* name) {
    return folder().filePath(QString::fromLatin1(name));
}

void writeRecording() {
    QFile out(pathOf("recording.m4a"));
    if (!out.open(QIODevice::WriteOnly)) std::abort();
    std::mt19937_64 random(42);
    QByteArray block(1 << 20, Qt::Uninitialized);
    for (qint64 written = 0; written < kFileBytes; written += block.size()) {
        auto* words = reinterpret_cast<quint64*>(block.data());
        for (qsizetype i = 0; i < block.size() / 8; ++i) words[i] = random();
        if (out.write(block) != block.size()) std::abort();
    }
}

// The baseline: the same file read and written in the cipher's chunk size, without sealing.
void copyInChunks(const QString& from, const QString& to) {
    QFile in(from);
    QFile out(to);
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly)) std::abort();
    QByteArray chunk(kCopyChunk, Qt::Uninitialized);
    for (;;) {
        const qint64 got = in.read(chunk.data(), chunk.size());
        if (got < 0) std::abort();
        if (got == 0) break;
        if (out.write(chunk.constData(), got) != got) std::abort();
    }
}

// Kilobytes from /proc/self/status ("VmRSS", "VmHWM").
double statusKiB(const char* field) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qsizetype(qstrlen(field)) + 1).trimmed().split(' ')[0].toDouble();
    return 0;
}

struct Measured {
    double seconds;
    double peakGrowthMiB;
};

Measured measure(const std::function<void()>& run) {
    // Freed heap memory goes back to the system first, so a buffer that an earlier run left free
    // does not hide this run's own; resetting the peak to the current resident size then lets the
    // peak growth of this run alone show.
    malloc_trim(0);
    QFile clearRefs(QStringLiteral("/proc/self/clear_refs"));
    const bool peakReset = clearRefs.open(QIODevice::WriteOnly) && clearRefs.write("5") == 1;
    clearRefs.close();
    const double residentBefore = statusKiB("VmRSS:");
    const auto start = std::chrono::steady_clock::now();
    run();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double growth = peakReset ? (statusKiB("VmHWM:") - residentBefore) / 1024.0 : -1.0;
    return {seconds, growth};
}

void BM_AudioCipherAgainstPlainCopy(benchmark::State& state) {
    writeRecording();
    const vellis::SecretBytes key = vellis::SyncCrypto::randomKey();
    double copySeconds = 0, encryptSeconds = 0, decryptSeconds = 0;
    double encryptGrowth = 0, decryptGrowth = 0;
    for (auto _ : state) {
        copySeconds += measure([] { copyInChunks(pathOf("recording.m4a"), pathOf("copy.m4a")); }).seconds;
        const Measured encrypted = measure(
            [&] { vellis::AudioCipher::encryptFile(pathOf("recording.m4a"), pathOf("backup.vlab"), key); });
        const Measured decrypted = measure(
            [&] { vellis::AudioCipher::decryptFile(pathOf("backup.vlab"), pathOf("restored.m4a"), key); });
        encryptSeconds += encrypted.seconds;
        decryptSeconds += decrypted.seconds;
        encryptGrowth = std::max(encryptGrowth, encrypted.peakGrowthMiB);
        decryptGrowth = std::max(decryptGrowth, decrypted.peakGrowthMiB);
        state.SetIterationTime(encrypted.seconds + decrypted.seconds);
    }
    const double runs = double(state.iterations());
    const double fileMiB = double(kFileBytes) / kMiB;
    state.counters["file_MiB"] = fileMiB;
    state.counters["copy_MiB_per_s"] = fileMiB * runs / copySeconds;
    state.counters["encrypt_MiB_per_s"] = fileMiB * runs / encryptSeconds;
    state.counters["decrypt_MiB_per_s"] = fileMiB * runs / decryptSeconds;
    state.counters["encrypt_vs_copy"] = encryptSeconds / copySeconds;
    state.counters["decrypt_vs_copy"] = decryptSeconds / copySeconds;
    state.counters["encrypt_peak_growth_MiB"] = encryptGrowth;
    state.counters["decrypt_peak_growth_MiB"] = decryptGrowth;
}
BENCHMARK(BM_AudioCipherAgainstPlainCopy)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
