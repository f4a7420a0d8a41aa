#pragma once

#include <ggml.h>

namespace vellis {

// Prepares the process for the ggml-based model libraries (speech recogniser and language-model
// runtime). Does its work once, whatever the number of callers and threads; called before any
// model file is read.
// - ggml meets some corrupt model data with a failed assertion that ends the process, and first
//   tries to attach a debugger to it unless GGML_NO_BACKTRACE is set: it is set here.
// - The libraries' progress messages stay off the console; their warnings and errors still reach it.
void prepareGgml();

// A ggml log callback that passes on warnings and errors only; for the libraries that keep a log
// setting of their own.
void ggmlWarningsOnly(ggml_log_level level, const char* text, void* userData);

}  // namespace vellis
