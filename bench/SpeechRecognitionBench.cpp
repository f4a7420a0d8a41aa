// Real-time factor of the speech recogniser (seconds of work per second of speech) on a generated
// model of the published "tiny" dimensions, over the 11-second speech sample. The weights are
// random, so temperature fallback is off: it would retry every window at every temperature.

#include "core/pipeline/speech/WhisperCppRecognizer.h"
#include "core/pipeline/speech/WhisperService.h"
#include "models/SpeechSample.h"
#include "models/TinyWhisperModel.h"
#include "support/AwaitTask.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <optional>

namespace {

using namespace vellis;

using vellis::bench::await;

struct Recognition {
    Recognition() {
        static int argc = 1;
        static char name[] = "SpeechRecognitionBench";
        static char* argv[] = {name, nullptr};
        if (!QCoreApplication::instance()) app = std::make_unique<QCoreApplication>(argc, argv);
        const QString model = folder.filePath(QStringLiteral("ggml-tiny.bin"));
        testing::writeTinyWhisperModel(model, testing::WhisperModelSize::standardTiny(),
                                       testing::WhisperAnswer::Random);
        speech = testing::writeSpeechSampleWav(folder.filePath(QStringLiteral("speech.wav")));
        audioSeconds = double(testing::speechSamplePcm().size()) / 32'000.0;
        await([](WhisperCppRecognizer& recognizer, QString path) -> QCoro::Task<bool> {
            co_await recognizer.load(path);
            co_return true;
        }(recognizer, model));
        request.temperatureFallback = false;
    }

    std::unique_ptr<QCoreApplication> app;
    QTemporaryDir folder;
    QString speech;
    double audioSeconds = 0;
    WhisperCppRecognizer recognizer;
    SpeechRequest request = WhisperService::request();
};

void BM_RecogniserRealTimeFactor(benchmark::State& state) {
    static Recognition bench;
    double busySeconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(await(bench.recognizer.transcribeWav(bench.speech, bench.request)));
        busySeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    state.counters["real_time_factor"] = busySeconds / (bench.audioSeconds * double(state.iterations()));
}
BENCHMARK(BM_RecogniserRealTimeFactor)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
