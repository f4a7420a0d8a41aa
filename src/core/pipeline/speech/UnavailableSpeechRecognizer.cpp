#include "core/pipeline/speech/SpeechRecognizer.h"

#if !defined(VELLIS_HAVE_WHISPER)

namespace vellis {

// Without a recogniser library the speech models count as unavailable everywhere.
SpeechRecognizerFactory platformSpeechRecognizerFactory() {
    return {};
}

}  // namespace vellis

#endif
