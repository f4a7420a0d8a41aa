#pragma once

#include <QLoggingCategory>

#include <ggml.h>

namespace vellis {

// What the model libraries say while they work, off by default:
// QT_LOGGING_RULES="vellis.models.ggml.debug=true".
Q_DECLARE_LOGGING_CATEGORY(lcGgml)

// Prepares the process for the ggml-based model libraries (speech recogniser and language-model
// runtime). Does its work once, whatever the number of callers and threads; called before any
// model file is read.
// - ggml meets some corrupt model data with a failed assertion that ends the process, and first
//   tries to attach a debugger to it unless GGML_NO_BACKTRACE is set: it is set here.
// - The libraries' messages stay off the console (routeGgmlLog).
void prepareGgml();

// The log callback of the ggml-based libraries, for each library that keeps a log setting of its
// own. An error becomes one "models.ggml-error" event in the EventLog given as user data (the
// shared log when none is); everything else goes to lcGgml only.
void routeGgmlLog(ggml_log_level level, const char* text, void* eventLog);

}  // namespace vellis
