#pragma once

#include <QString>

struct whisper_context;

namespace vellis {

// Loads a whisper.cpp model file for the CPU; null when the library cannot load it. The library
// reads a file that is cut short to its end without complaint and, when the cut comes before the
// weights, keeps a model without them; such a file counts as not loaded here. Blocking.
whisper_context* openWhisperModelFile(const QString& path);

}  // namespace vellis
