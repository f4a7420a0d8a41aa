#pragma once

#include "base/framework/VellisError.h"

#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>

namespace vellis {

// A speech-recogniser failure (the model file cannot be opened, a request fails).
VELLIS_DECLARE_ERROR(SpeechRecognitionError, VellisError);
// This build has no speech recogniser, so on-device transcription cannot run at all.
VELLIS_DECLARE_ERROR(SpeechRecognizerUnavailableError, VellisError);

// The settings of one transcription request. The program always sends the same request, but for
// the language when it is known; they are spelled out so every recogniser honours them and tests
// can see them.
struct SpeechRequest {
    int threads = 1;                            // the program sends ComputeThreads' choice
    QString language = QStringLiteral("auto");  // detected per request unless the caller knows it
    bool translate = false;
    bool timestamps = false;
    bool specialTokens = false;
    bool verbose = false;
    bool realTime = false;
    int processors = 1;
    bool splitOnWord = false;
    bool temperatureFallback = true;
    bool speakerDiarization = false;
    bool speedUp = false;
    // Voice-activity detection needs a model file of its own that the model catalogue does not
    // offer, so it stays off.
    bool voiceActivityDetection = false;

    bool operator==(const SpeechRequest&) const = default;
};

// One loaded speech model. Requests run off the calling thread; release() may be called while a
// request runs, and the model is then freed when that request ends.
class SpeechRecognizer {
public:
    virtual ~SpeechRecognizer() = default;

    // Opens the model file; throws SpeechRecognitionError when it cannot.
    virtual QCoro::Task<> load(const QString& modelPath) = 0;
    // The recognised text of a 16-bit mono 16 kHz WAV file, as the recogniser gives it.
    virtual QCoro::Task<QString> transcribeWav(const QString& wavPath, const SpeechRequest& request) = 0;
    virtual void release() = 0;
};

// Makes an unloaded recogniser; an empty factory stands for a build without one.
using SpeechRecognizerFactory = std::function<std::shared_ptr<SpeechRecognizer>()>;

// The recogniser compiled into this build (whisper.cpp).
SpeechRecognizerFactory platformSpeechRecognizerFactory();

}  // namespace vellis
