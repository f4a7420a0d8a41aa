#pragma once

#include <QString>

namespace vellis::speech_texts {

inline QString modelsNotDownloaded() {
    return QStringLiteral("On-device models are not downloaded.");
}
inline QString speechRecognizerUnavailable() {
    return QStringLiteral("On-device transcription is not available in this build.");
}
// Download stages shown next to the progress.
inline QString transcriptionModelStage() {
    return QStringLiteral("Transcription model");
}
inline QString languageModelStage() {
    return QStringLiteral("Language model");
}

}  // namespace vellis::speech_texts
