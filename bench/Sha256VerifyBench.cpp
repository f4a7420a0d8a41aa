// SHA-256 of a 256 MB model-sized file, by the program's own hashing (sha256OfFile, the code that
// also hashes a download as it arrives) and by `openssl dgst -sha256` on the same file, timed in
// turn in each iteration. Read "speed_vs_openssl": the program's throughput over the command's
// (1.0 = as fast; the command's start-up counts against it, so a little above 1 is normal).

#include "core/pipeline/models/ModelFileVerifier.h"

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <random>

namespace {

constexpr qint64 kFileBytes = 256LL * 1024 * 1024;

const QString& benchFile() {
    static QTemporaryDir folder;
    static const QString path = [] {
        const QString file = folder.filePath(QStringLiteral("model.bin"));
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly)) std::abort();
        std::mt19937_64 random(42);
        QByteArray block(1 << 20, Qt::Uninitialized);
        for (qint64 written = 0; written < kFileBytes; written += block.size()) {
            auto* words = reinterpret_cast<quint64*>(block.data());
            for (qsizetype i = 0; i < block.size() / 8; ++i) words[i] = random();
            out.write(block);
        }
        return file;
    }();
    return path;
}

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The digest the command prints, or empty when it cannot run.
QString opensslDigest(const QString& path) {
    QProcess process;
    process.start(QStringLiteral("openssl"),
                  {QStringLiteral("dgst"), QStringLiteral("-sha256"), QStringLiteral("-r"), path});
    if (!process.waitForFinished(-1) || process.exitCode() != 0) return {};
    return QString::fromLatin1(process.readAllStandardOutput()).section(u' ', 0, 0);
}

void BM_Sha256OfFileVersusOpensslDgst(benchmark::State& state) {
    const QString& path = benchFile();
    double ownSeconds = 0;
    double opensslSeconds = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        const QString own = vellis::sha256OfFile(path);
        const double ownRun = secondsSince(start);
        start = std::chrono::steady_clock::now();
        const QString theirs = opensslDigest(path);
        opensslSeconds += secondsSince(start);
        ownSeconds += ownRun;
        if (theirs.isEmpty()) {
            state.SkipWithError("openssl dgst is not available");
            return;
        }
        if (own != theirs) {
            state.SkipWithError("the digests differ");
            return;
        }
        state.SetIterationTime(ownRun);
    }
    const double runs = double(state.iterations());
    state.SetBytesProcessed(state.iterations() * kFileBytes);
    state.counters["own_MBps"] = double(kFileBytes) * runs / ownSeconds / 1e6;
    state.counters["openssl_MBps"] = double(kFileBytes) * runs / opensslSeconds / 1e6;
    state.counters["speed_vs_openssl"] = opensslSeconds / ownSeconds;
}
BENCHMARK(BM_Sha256OfFileVersusOpensslDgst)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
