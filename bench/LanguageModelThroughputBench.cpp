// Generation speed of the language-model runtime against llama.cpp's own decode loop, on the same
// generated model, prompt, sampler and threads in the same run: both produce the same tokens, so
// the difference is what the runtime adds (its compute thread, streamed pieces, UTF-8 joining).
// The goal is under 5 %.
//
// Then the program's thread choice (physical cores, capped for generating) against the one it
// replaced (half the logical processors), on a larger generated model: reading a long prompt and
// generating tokens, timed apart, in turns in the same run.

#include "models/TinyGgufModel.h"
#include "platform/ggml/ComputeThreads.h"
#include "platform/llm/LlamaCppContext.h"
#include "platform/llm/LlamaCppRuntime.h"
#include "platform/llm/LlmWorkerJob.h"
#include "support/AwaitTask.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QThread>
#include <QtConcurrent/QtConcurrentRun>

#include <benchmark/benchmark.h>
#include <llama.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace vellis;

constexpr int kContextTokens = 512;
// Longer than the OpenMP runtime's spin time after a parallel region (200 ms).
constexpr auto kTeamSettles = std::chrono::milliseconds(400);
const LlmSamplerConfig kSampler{1, 40, 0.6};
const char kMessage[] = "Turn this into a note: we will ship the beta today and fix the login.";

using vellis::bench::await;

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// llama.cpp's decode loop as its simple examples write it, with the runtime's settings.
class DirectDecoder {
public:
    explicit DirectDecoder(const std::string& path) {
        llama_model_params modelParams = llama_model_default_params();
        modelParams.n_gpu_layers = 0;
        _model = llama_model_load_from_file(path.c_str(), modelParams);
        llama_context_params contextParams = llama_context_default_params();
        contextParams.n_ctx = kContextTokens;
        contextParams.n_batch = kContextTokens;
        contextParams.n_ubatch = kContextTokens;
        contextParams.n_threads = ComputeThreads::machine().languageGeneration;
        contextParams.n_threads_batch = ComputeThreads::machine().languagePrompt;
        contextParams.no_perf = true;
        _context = llama_init_from_model(_model, contextParams);
    }
    ~DirectDecoder() {
        llama_free(_context);
        llama_model_free(_model);
    }

    // The answer's text and its number of tokens.
    std::pair<std::string, int> generate() {
        llama_memory_clear(llama_get_memory(_context), true);
        const llama_vocab* vocab = llama_model_get_vocab(_model);
        const llama_chat_message message{"user", kMessage};
        const char* chatTemplate = llama_model_chat_template(_model, nullptr);
        std::string prompt(size_t(llama_chat_apply_template(chatTemplate, &message, 1, true, nullptr, 0)),
                           '\0');
        llama_chat_apply_template(chatTemplate, &message, 1, true, prompt.data(), int32_t(prompt.size()));
        std::vector<llama_token> tokens(prompt.size() + 8);
        tokens.resize(size_t(llama_tokenize(vocab, prompt.data(), int32_t(prompt.size()), tokens.data(),
                                            int32_t(tokens.size()), true, true)));
        llama_decode(_context, llama_batch_get_one(tokens.data(), int32_t(tokens.size())));

        llama_sampler* sampler = llama_sampler_chain_init(llama_sampler_chain_default_params());
        llama_sampler_chain_add(sampler, llama_sampler_init_top_k(kSampler.topK));
        llama_sampler_chain_add(sampler, llama_sampler_init_top_p(0.95f, 1));
        llama_sampler_chain_add(sampler, llama_sampler_init_min_p(0.05f, 1));
        llama_sampler_chain_add(sampler, llama_sampler_init_temp(float(kSampler.temperature)));
        llama_sampler_chain_add(sampler, llama_sampler_init_dist(uint32_t(kSampler.seed)));
        std::string text;
        int generated = 0;
        for (int position = int(tokens.size());; ++position) {
            llama_token token = llama_sampler_sample(sampler, _context, -1);
            if (llama_vocab_is_eog(vocab, token)) break;
            char piece[64];
            const int32_t length = llama_token_to_piece(vocab, token, piece, sizeof piece, 0, false);
            text.append(piece, size_t(std::max(length, 0)));
            ++generated;
            if (position >= kContextTokens) break;
            llama_decode(_context, llama_batch_get_one(&token, 1));
        }
        llama_sampler_free(sampler);
        return {text, generated};
    }

private:
    llama_model* _model = nullptr;
    llama_context* _context = nullptr;
};

struct Generation {
    Generation() {
        static int argc = 1;
        static char name[] = "LanguageModelThroughputBench";
        static char* argv[] = {name, nullptr};
        if (!QCoreApplication::instance()) app = std::make_unique<QCoreApplication>(argc, argv);
        testing::GgufModelSize size{256, 4, 8, 8, 704, kContextTokens};
        testing::writeTinyGgufModel(folder.filePath(QStringLiteral("bench.gguf")), size);
        runtime = std::make_unique<LlamaCppRuntime>(folder.filePath(QStringLiteral("models")));
        model = await([](LlamaCppRuntime& runtime,
                         QString path) -> QCoro::Task<std::shared_ptr<LlmRuntimeModel>> {
            co_await runtime.installFromFile(path, LlmModelFamily::GemmaInstructionTuned);
            co_return co_await runtime.open(QStringLiteral("bench.gguf"), kContextTokens, LlmBackend::Cpu);
        }(*runtime, folder.filePath(QStringLiteral("bench.gguf"))));
        direct = std::make_unique<DirectDecoder>(
            folder.filePath(QStringLiteral("models/bench.gguf")).toStdString());
    }

    QString streamed() {
        return await([](LlmRuntimeModel& model) -> QCoro::Task<QString> {
            auto session = co_await model.createSession(kSampler);
            QString text;
            co_await session->streamMessage(QString::fromUtf8(kMessage),
                                            [&text](const QString& piece) { text += piece; });
            co_await session->close();
            co_return text;
        }(*model));
    }

    std::unique_ptr<QCoreApplication> app;
    QTemporaryDir folder;
    std::unique_ptr<LlamaCppRuntime> runtime;
    std::shared_ptr<LlmRuntimeModel> model;
    std::unique_ptr<DirectDecoder> direct;
};

void BM_RuntimeAgainstDirectDecoding(benchmark::State& state) {
    static Generation bench;
    double runtimeSeconds = 0;
    double directSeconds = 0;
    int tokens = 0;
    for (auto _ : state) {
        // Both sides compute on the runtime's compute thread, so on the same OpenMP team; the
        // pauses let the team settle between them.
        std::this_thread::sleep_for(kTeamSettles);
        auto start = std::chrono::steady_clock::now();
        const auto [directText, directTokens] =
            QtConcurrent::run(&llmComputeThread(), [&] { return bench.direct->generate(); }).result();
        directSeconds += secondsSince(start);
        std::this_thread::sleep_for(kTeamSettles);
        start = std::chrono::steady_clock::now();
        const QString runtimeText = bench.streamed();
        runtimeSeconds += secondsSince(start);
        if (runtimeText != QString::fromStdString(directText)) {
            state.SkipWithError("the runtime and the direct loop generated different text");
            return;
        }
        tokens += directTokens;
    }
    state.counters["direct_tokens_per_s"] = tokens / directSeconds;
    state.counters["runtime_tokens_per_s"] = tokens / runtimeSeconds;
    state.counters["runtime_cost_pct"] = (runtimeSeconds / directSeconds - 1.0) * 100.0;
}
BENCHMARK(BM_RuntimeAgainstDirectDecoding)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(8);

constexpr int kPromptTokens = 480;
constexpr int kGeneratedTokens = 48;

// A model large enough for its matrix products, not the threads' start-up, to take the time.
struct ThreadComparison {
    ThreadComparison() {
        static int argc = 1;
        static char name[] = "LanguageModelThroughputBench";
        static char* argv[] = {name, nullptr};
        if (!QCoreApplication::instance()) app = std::make_unique<QCoreApplication>(argc, argv);
        const QString path = folder.filePath(QStringLiteral("larger.gguf"));
        testing::writeTinyGgufModel(path, testing::GgufModelSize{1024, 8, 16, 8, 2816, kContextTokens});
        llama_model_params modelParams = llama_model_default_params();
        modelParams.n_gpu_layers = 0;
        model = llama_model_load_from_file(path.toStdString().c_str(), modelParams);
        llama_context_params contextParams = llama_context_default_params();
        contextParams.n_ctx = kContextTokens;
        contextParams.n_batch = kContextTokens;
        contextParams.n_ubatch = kContextTokens;
        contextParams.no_perf = true;
        context = llama_init_from_model(model, contextParams);
        const int vocabulary = llama_vocab_n_tokens(llama_model_get_vocab(model));
        for (int i = 0; i < kPromptTokens; ++i) prompt.push_back(llama_token(5 + (i * 7) % (vocabulary - 5)));
    }
    ~ThreadComparison() {
        llama_free(context);
        llama_model_free(model);
    }

    // Seconds to read the prompt and to generate the tokens after it, on these threads.
    std::pair<double, double> run(int generationThreads, int promptThreads) {
        llama_set_n_threads(context, generationThreads, promptThreads);
        llama_memory_clear(llama_get_memory(context), true);
        auto start = std::chrono::steady_clock::now();
        llama_decode(context, llama_batch_get_one(prompt.data(), int32_t(prompt.size())));
        const double reading = secondsSince(start);
        start = std::chrono::steady_clock::now();
        llama_token token = prompt.back();
        for (int i = 0; i < kGeneratedTokens; ++i) {
            const float* logits = llama_get_logits_ith(context, -1);
            token = llama_token(
                std::max_element(logits, logits + llama_vocab_n_tokens(llama_model_get_vocab(model))) -
                logits);
            llama_decode(context, llama_batch_get_one(&token, 1));
        }
        return {reading, secondsSince(start)};
    }

    std::unique_ptr<QCoreApplication> app;
    QTemporaryDir folder;
    llama_model* model = nullptr;
    llama_context* context = nullptr;
    std::vector<llama_token> prompt;
};

// Above 1 the program's choice is faster.
void BM_ThreadChoiceAgainstHalfTheProcessors(benchmark::State& state) {
    static ThreadComparison bench;
    const int former = std::max(1, QThread::idealThreadCount() / 2);
    const ComputeThreads& chosen = ComputeThreads::machine();
    double formerReading = 0, formerGenerating = 0, chosenReading = 0, chosenGenerating = 0;
    for (auto _ : state) {
        // On the runtime's compute thread, as the program runs them.
        std::this_thread::sleep_for(kTeamSettles);
        const auto [reading, generating] =
            QtConcurrent::run(&llmComputeThread(), [&] { return bench.run(former, former); }).result();
        formerReading += reading;
        formerGenerating += generating;
        std::this_thread::sleep_for(kTeamSettles);
        const auto [chosenRead, chosenGenerated] =
            QtConcurrent::run(&llmComputeThread(), [&] {
                return bench.run(chosen.languageGeneration, chosen.languagePrompt);
            }).result();
        chosenReading += chosenRead;
        chosenGenerating += chosenGenerated;
    }
    state.counters["former_threads"] = former;
    state.counters["chosen_generation_threads"] = chosen.languageGeneration;
    state.counters["chosen_prompt_threads"] = chosen.languagePrompt;
    state.counters["prompt_former_over_chosen_time"] = formerReading / chosenReading;
    state.counters["generation_former_over_chosen_time"] = formerGenerating / chosenGenerating;
}
BENCHMARK(BM_ThreadChoiceAgainstHalfTheProcessors)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5);
}  // namespace

BENCHMARK_MAIN();
