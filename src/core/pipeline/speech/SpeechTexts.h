#pragma once

#include <QString>

namespace vellis::speech_texts {

inline QString modelsNotDownloaded() {
    return QStringLiteral("On-device models are not downloaded.");
}
inline QString speechRecognizerUnavailable() {
    return QStringLiteral("On-device transcription is not available in this build.");
}
// A model file the program refuses: names it, says why and what to do.
inline QString modelFileUnusable(bool isSpeechModel, const QString& fileName, const QString& reason) {
    return (isSpeechModel ? QStringLiteral("The speech model ") : QStringLiteral("The language model ")) +
           fileName + QStringLiteral(" cannot be used: ") + reason +
           QStringLiteral(". Download it again from AI & models in Settings.");
}
inline QString modelFileChangedSinceDownload() {
    return QStringLiteral("it has changed since it was downloaded");
}
inline QString modelFileNotPublished() {
    return QStringLiteral("it is not the file the model host publishes");
}
// Download stages shown next to the progress.
inline QString transcriptionModelStage() {
    return QStringLiteral("Transcription model");
}
inline QString languageModelStage() {
    return QStringLiteral("Language model");
}

}  // namespace vellis::speech_texts
