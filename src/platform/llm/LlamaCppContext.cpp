#include "platform/llm/LlamaCppContext.h"

#include "platform/ggml/ComputeThreads.h"
#include "platform/ggml/GgmlSetup.h"
#include "platform/llm/Utf8PieceBuffer.h"

#include <QString>

#include <llama.h>

#include <algorithm>
#include <exception>
#include <vector>

namespace vellis {
namespace {

// llama.cpp's own defaults for what the program leaves to the runtime.
constexpr float kTopP = 0.95f;
constexpr float kMinP = 0.05f;
constexpr int kMaxBatch = 512;

struct AbortFlags {
    const std::atomic<bool>* stop;
    const std::atomic<bool>* closed;
};

bool abortRequested(void* data) {
    const auto* flags = static_cast<const AbortFlags*>(data);
    return flags->stop->load() || flags->closed->load();
}

// The sampler chain of one generation: top-K, then llama.cpp's nucleus and minimum-probability
// cuts, temperature, and a draw seeded by the session.
class SamplerChain {
public:
    explicit SamplerChain(const LlmSamplerConfig& config)
        : _chain(llama_sampler_chain_init(llama_sampler_chain_default_params())) {
        llama_sampler_chain_add(_chain, llama_sampler_init_top_k(config.topK));
        llama_sampler_chain_add(_chain, llama_sampler_init_top_p(kTopP, 1));
        llama_sampler_chain_add(_chain, llama_sampler_init_min_p(kMinP, 1));
        llama_sampler_chain_add(_chain, llama_sampler_init_temp(static_cast<float>(config.temperature)));
        llama_sampler_chain_add(_chain, llama_sampler_init_dist(static_cast<uint32_t>(config.seed)));
    }
    ~SamplerChain() { llama_sampler_free(_chain); }
    SamplerChain(const SamplerChain&) = delete;
    SamplerChain& operator=(const SamplerChain&) = delete;

    llama_sampler* get() const { return _chain; }

private:
    llama_sampler* _chain;
};

std::vector<llama_token> tokenize(const llama_vocab* vocab, const std::string& text) {
    std::vector<llama_token> tokens(text.size() + 8);
    // The template's turn markers are special tokens; the first turn starts with the model's
    // beginning-of-text token when its vocabulary asks for one.
    int32_t count = llama_tokenize(vocab, text.data(), static_cast<int32_t>(text.size()), tokens.data(),
                                   static_cast<int32_t>(tokens.size()), true, true);
    if (count < 0 && count != INT32_MIN) {
        tokens.resize(static_cast<size_t>(-count));
        count = llama_tokenize(vocab, text.data(), static_cast<int32_t>(text.size()), tokens.data(),
                               static_cast<int32_t>(tokens.size()), true, true);
    }
    if (count < 0) throw LlmRuntimeError("The message could not be split into the model's tokens.");
    tokens.resize(static_cast<size_t>(count));
    return tokens;
}

std::string tokenText(const llama_vocab* vocab, llama_token token) {
    std::string piece(32, '\0');
    int32_t length =
        llama_token_to_piece(vocab, token, piece.data(), static_cast<int32_t>(piece.size()), 0, false);
    if (length < 0) {
        piece.resize(static_cast<size_t>(-length));
        length =
            llama_token_to_piece(vocab, token, piece.data(), static_cast<int32_t>(piece.size()), 0, false);
    }
    piece.resize(static_cast<size_t>(std::max(length, 0)));
    return piece;
}

// The library's built-in template for models that carry none it can apply.
const char* familyTemplate(LlmModelFamily family) {
    return family == LlmModelFamily::GemmaInstructionTuned ? "gemma" : "chatml";
}

void checkDecoded(int32_t status, const char* step) {
    // 2 is an abort the flags asked for; the caller ends the generation quietly.
    if (status != 0 && status != 2) {
        throw LlmRuntimeError(QStringLiteral("The language model failed while %1 (status %2).")
                                  .arg(QLatin1String(step))
                                  .arg(status));
    }
}

}  // namespace

std::shared_ptr<LlamaCppContext> LlamaCppContext::load(const std::string& path, int maxTokens,
                                                       LlmModelFamily family,
                                                       const std::function<bool()>& keepLoading) {
    prepareGgml();
    const QString shownPath = QString::fromStdString(path);
    llama_model_params modelParams = llama_model_default_params();
    modelParams.n_gpu_layers = 0;
    modelParams.progress_callback = [](float, void* data) {
        return (*static_cast<const std::function<bool()>*>(data))();
    };
    modelParams.progress_callback_user_data = const_cast<std::function<bool()>*>(&keepLoading);
    llama_model* model = nullptr;
    try {
        model = llama_model_load_from_file(path.c_str(), modelParams);
    } catch (const std::exception&) {
        model = nullptr;
    }
    if (!model) {
        if (!keepLoading())
            throw LlmRuntimeError(QStringLiteral("Loading the language model ") + shownPath +
                                  QStringLiteral(" was stopped."));
        throw LlmRuntimeError(QStringLiteral("Cannot load the language model ") + shownPath +
                              QStringLiteral(": the file is damaged or not a model this runtime reads."));
    }

    llama_context_params contextParams = llama_context_default_params();
    contextParams.n_ctx = static_cast<uint32_t>(std::max(1, maxTokens));
    contextParams.n_batch = static_cast<uint32_t>(std::clamp(maxTokens, 1, kMaxBatch));
    contextParams.n_ubatch = contextParams.n_batch;
    contextParams.n_threads = ComputeThreads::machine().languageGeneration;
    contextParams.n_threads_batch = ComputeThreads::machine().languagePrompt;
    contextParams.no_perf = true;
    llama_context* context = nullptr;
    try {
        context = llama_init_from_model(model, contextParams);
    } catch (const std::exception&) {
        context = nullptr;
    }
    if (!context) {
        llama_model_free(model);
        throw LlmRuntimeError(QStringLiteral("Cannot prepare the language model ") + shownPath +
                              QStringLiteral(" for %1 tokens.").arg(maxTokens));
    }
    return std::shared_ptr<LlamaCppContext>(new LlamaCppContext(model, context, family));
}

LlamaCppContext::LlamaCppContext(llama_model* model, llama_context* context, LlmModelFamily family)
    : _model(model), _context(context), _family(family) {}

LlamaCppContext::~LlamaCppContext() {
    llama_free(_context);
    llama_model_free(_model);
}

bool LlamaCppContext::shouldStop(const std::atomic<bool>& stop) const {
    return stop.load() || _closed.load();
}

std::string LlamaCppContext::formatPrompt(const std::string& userMessage) const {
    const llama_chat_message message{"user", userMessage.c_str()};
    for (const char* chatTemplate : {llama_model_chat_template(_model, nullptr), familyTemplate(_family)}) {
        if (!chatTemplate) continue;
        const int32_t length = llama_chat_apply_template(chatTemplate, &message, 1, true, nullptr, 0);
        if (length < 0) continue;
        std::string prompt(static_cast<size_t>(length), '\0');
        llama_chat_apply_template(chatTemplate, &message, 1, true, prompt.data(), length);
        return prompt;
    }
    throw LlmRuntimeError("The language model's chat template is not one this runtime can apply.");
}

void LlamaCppContext::generate(const std::string& userMessage, const LlmSamplerConfig& samplerConfig,
                               const std::atomic<bool>& stop, const GeneratedTextSink& onText) {
    std::lock_guard lock(_busy);
    if (_closed.load()) throw LlmRuntimeError("The language model is closed.");
    if (stop.load()) return;

    AbortFlags flags{&stop, &_closed};
    llama_set_abort_callback(_context, abortRequested, &flags);
    struct ClearAbort {
        llama_context* context;
        ~ClearAbort() { llama_set_abort_callback(context, nullptr, nullptr); }
    } clearAbort{_context};

    // Every message starts from an empty context: a session answers one message.
    llama_memory_clear(llama_get_memory(_context), true);
    const llama_vocab* vocab = llama_model_get_vocab(_model);
    std::vector<llama_token> prompt = tokenize(vocab, formatPrompt(userMessage));
    const int contextSize = static_cast<int>(llama_n_ctx(_context));
    if (static_cast<int>(prompt.size()) >= contextSize) {
        throw LlmRuntimeError(QStringLiteral("The message takes %1 tokens; the model holds at most %2.")
                                  .arg(prompt.size())
                                  .arg(contextSize));
    }

    const int batch = static_cast<int>(llama_n_batch(_context));
    for (size_t start = 0; start < prompt.size(); start += static_cast<size_t>(batch)) {
        if (shouldStop(stop)) return;
        const int count = std::min(batch, static_cast<int>(prompt.size() - start));
        const int32_t status = llama_decode(_context, llama_batch_get_one(prompt.data() + start, count));
        checkDecoded(status, "reading the message");
        if (status == 2) return;
    }

    SamplerChain sampler(samplerConfig);
    Utf8PieceBuffer text;
    int position = static_cast<int>(prompt.size());
    while (!shouldStop(stop)) {
        llama_token token = llama_sampler_sample(sampler.get(), _context, -1);
        if (llama_vocab_is_eog(vocab, token)) break;
        const std::string piece = text.append(tokenText(vocab, token));
        if (!piece.empty()) onText(piece);
        if (position >= contextSize) break;
        const int32_t status = llama_decode(_context, llama_batch_get_one(&token, 1));
        checkDecoded(status, "writing the answer");
        if (status == 2) break;
        ++position;
    }
    const std::string rest = text.takeRest();
    if (!rest.empty()) onText(rest);
}

}  // namespace vellis
