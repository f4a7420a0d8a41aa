#pragma once

#include "platform/llm/LlmRuntime.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

struct llama_context;
struct llama_model;

namespace vellis {

// Receives the text of a generation piece by piece, each ending on a whole UTF-8 character.
using GeneratedTextSink = std::function<void(const std::string& piece)>;

// One language model loaded by llama.cpp, with the one context of maxTokens tokens that every
// generation on it uses in turn. Blocking: each call runs on the thread that makes it, so callers
// keep it off the interface thread. Safe to use from several threads.
class LlamaCppContext {
public:
    // Reads the model file and makes its context. keepLoading is asked while the file loads;
    // false abandons the load. Throws LlmRuntimeError naming the file when it cannot be loaded.
    static std::shared_ptr<LlamaCppContext> load(const std::string& path, int maxTokens,
                                                 LlmModelFamily family,
                                                 const std::function<bool()>& keepLoading);
    ~LlamaCppContext();
    LlamaCppContext(const LlamaCppContext&) = delete;
    LlamaCppContext& operator=(const LlamaCppContext&) = delete;

    // Answers one user message, put through the model's own chat template (the family's when the
    // model carries none this library knows), until the model ends its turn, the context is full,
    // stop is set or the context is closed. Waits while another generation runs. Throws
    // LlmRuntimeError when the message does not fit or the model fails.
    void generate(const std::string& userMessage, const LlmSamplerConfig& sampler,
                  const std::atomic<bool>& stop, const GeneratedTextSink& onText);

    // Ends the running generation soon and refuses later ones.
    void close() { _closed.store(true); }
    bool isClosed() const { return _closed.load(); }

private:
    LlamaCppContext(llama_model* model, llama_context* context, LlmModelFamily family);

    std::string formatPrompt(const std::string& userMessage) const;
    bool shouldStop(const std::atomic<bool>& stop) const;

    llama_model* _model;
    llama_context* _context;
    LlmModelFamily _family;
    std::mutex _busy;
    std::atomic<bool> _closed{false};
};

}  // namespace vellis
