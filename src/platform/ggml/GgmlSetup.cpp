#include "platform/ggml/GgmlSetup.h"

#include <llama.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace vellis {

void ggmlWarningsOnly(ggml_log_level level, const char* text, void*) {
    // A continuation belongs to the message before it, on the same thread.
    thread_local ggml_log_level lastLevel = GGML_LOG_LEVEL_INFO;
    if (level != GGML_LOG_LEVEL_CONT) lastLevel = level;
    if (lastLevel == GGML_LOG_LEVEL_WARN || lastLevel == GGML_LOG_LEVEL_ERROR) std::fputs(text, stderr);
}

void prepareGgml() {
    static std::once_flag once;
    std::call_once(once, [] {
        setenv("GGML_NO_BACKTRACE", "1", 1);
        ggml_log_set(ggmlWarningsOnly, nullptr);
        llama_log_set(ggmlWarningsOnly, nullptr);
        llama_backend_init();
    });
}

}  // namespace vellis
