// Real-time factor of the speech recogniser (seconds of work per second of speech) on a generated
// model of the published "tiny" dimensions, over the 11-second speech sample; and, on one of the
// "base" dimensions, the program's thread choice against the fixed 6 threads it replaced and a
// known language against detecting it, each pair timed in turns in one run. The weights are
// random, so temperature fallback is off: it would retry every window at every temperature.

#include "core/pipeline/speech/WhisperCppRecognizer.h"
#include "core/pipeline/speech/WhisperService.h"
#include "models/SpeechSample.h"
#include "models/TinyWhisperModel.h"
#include "platform/ggml/ComputeThreads.h"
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

// The request the program sent before it chose its threads by the machine's cores.
constexpr int kFormerThreads = 6;

struct Recognition {
    explicit Recognition(testing::WhisperModelSize size) {
        static int argc = 1;
        static char name[] = "SpeechRecognitionBench";
        static char* argv[] = {name, nullptr};
        if (!QCoreApplication::instance()) app = std::make_unique<QCoreApplication>(argc, argv);
        const QString model = folder.filePath(QStringLiteral("ggml-model.bin"));
        testing::writeTinyWhisperModel(model, size, testing::WhisperAnswer::Random);
        speech = testing::writeSpeechSampleWav(folder.filePath(QStringLiteral("speech.wav")));
        audioSeconds = double(testing::speechSamplePcm().size()) / 32'000.0;
        await([](WhisperCppRecognizer& recognizer, QString path) -> QCoro::Task<bool> {
            co_await recognizer.load(path);
            co_return true;
        }(recognizer, model));
        request.temperatureFallback = false;
    }

    // Seconds one transcription takes with this request.
    double timed(const SpeechRequest& sent) {
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(await(recognizer.transcribeWav(speech, sent)));
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }

    std::unique_ptr<QCoreApplication> app;
    QTemporaryDir folder;
    QString speech;
    double audioSeconds = 0;
    WhisperCppRecognizer recognizer;
    SpeechRequest request = WhisperService::request();
};

Recognition& tinyModel() {
    static Recognition bench(testing::WhisperModelSize::standardTiny());
    return bench;
}

Recognition& baseModel() {
    static Recognition bench(testing::WhisperModelSize::standardBase());
    return bench;
}

void BM_RecogniserRealTimeFactor(benchmark::State& state) {
    Recognition& bench = tinyModel();
    double busySeconds = 0;
    for (auto _ : state) busySeconds += bench.timed(bench.request);
    state.counters["real_time_factor"] = busySeconds / (bench.audioSeconds * double(state.iterations()));
}
BENCHMARK(BM_RecogniserRealTimeFactor)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// Above 1 the program's choice is faster.
void BM_ThreadChoiceAgainstTheFormerSix(benchmark::State& state) {
    Recognition& bench = baseModel();
    SpeechRequest former = bench.request;
    former.threads = kFormerThreads;
    double formerSeconds = 0;
    double chosenSeconds = 0;
    for (auto _ : state) {
        formerSeconds += bench.timed(former);
        chosenSeconds += bench.timed(bench.request);
    }
    state.counters["former_threads"] = kFormerThreads;
    state.counters["chosen_threads"] = bench.request.threads;
    state.counters["former_over_chosen_time"] = formerSeconds / chosenSeconds;
}
BENCHMARK(BM_ThreadChoiceAgainstTheFormerSix)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// What a known language saves: detection runs the encoder over the first window once more.
void BM_KnownLanguageAgainstDetection(benchmark::State& state) {
    Recognition& bench = baseModel();
    SpeechRequest known = bench.request;
    known.language = QStringLiteral("en");
    double detectedSeconds = 0;
    double knownSeconds = 0;
    for (auto _ : state) {
        detectedSeconds += bench.timed(bench.request);
        knownSeconds += bench.timed(known);
    }
    state.counters["detected_over_known_time"] = detectedSeconds / knownSeconds;
}
BENCHMARK(BM_KnownLanguageAgainstDetection)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
