// SHA-256 verification throughput of a 256 MB model-sized file, next to the system's sha256sum on
// the same file in the same run.

#include "core/pipeline/models/ModelFileVerifier.h"

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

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

void BM_Sha256OfFile(benchmark::State& state) {
    const QString& path = benchFile();
    for (auto _ : state) benchmark::DoNotOptimize(vellis::sha256OfFile(path));
    state.SetBytesProcessed(state.iterations() * kFileBytes);
}
BENCHMARK(BM_Sha256OfFile)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Sha256sumCommand(benchmark::State& state) {
    const QString& path = benchFile();
    for (auto _ : state) {
        QProcess process;
        process.start(QStringLiteral("sha256sum"), {path});
        if (!process.waitForFinished(-1) || process.exitCode() != 0) {
            state.SkipWithError("sha256sum is not available");
            break;
        }
        benchmark::DoNotOptimize(process.readAllStandardOutput());
    }
    state.SetBytesProcessed(state.iterations() * kFileBytes);
}
BENCHMARK(BM_Sha256sumCommand)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
