#pragma once

#include "core/pipeline/audio/AsyncEvent.h"
#include "core/pipeline/models/StreamDownload.h"
#include "core/pipeline/speech/AsrModel.h"
#include "core/pipeline/speech/SpeechRecognizer.h"

#include <QString>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

namespace vellis {

class ModelFileFetcher;
class ModelFileGate;
class ModelHost;

// Owns one speech model: finds (or downloads) its file, keeps the recogniser loaded and counts the
// requests in flight so the owner can free the model only when none runs. Only a file the gate
// finds usable is loaded; a missing or refused one is downloaded afresh.
class WhisperService {
public:
    WhisperService(AsrModel model, std::optional<int> gpuDevice, SpeechRecognizerFactory recognizers,
                   std::shared_ptr<ModelFileFetcher> fetcher, std::shared_ptr<ModelFileGate> files,
                   const ModelHost& host);
    WhisperService(const WhisperService&) = delete;
    WhisperService& operator=(const WhisperService&) = delete;

    // Downloads and checks the model file when it is missing or refused, then loads the recogniser.
    QCoro::Task<> ensureLoaded(DownloadProgress onProgress = {});
    // The cleaned text of one WAV file. A known language (a code such as "en") spares the
    // recogniser detecting it, which costs a second pass over the first 30 seconds.
    QCoro::Task<QString> transcribeWav(QString wavPath, std::optional<QString> language = std::nullopt);
    QCoro::Task<> waitIdle();
    QCoro::Task<> dispose();

    AsrModel model() const { return _model; }
    // Carried along for the settings; this platform has no GPU choice for speech.
    std::optional<int> gpuDevice() const { return _gpuDevice; }
    bool isLoaded() const { return _recognizer != nullptr; }
    int requestsInFlight() const { return _requestsInFlight; }

    // The request every transcription sends, with the language detected.
    static const SpeechRequest& request();

private:
    QCoro::Task<> resolveModelFile(DownloadProgress onProgress);

    AsrModel _model;
    std::optional<int> _gpuDevice;
    SpeechRecognizerFactory _recognizers;
    std::shared_ptr<ModelFileFetcher> _fetcher;
    std::shared_ptr<ModelFileGate> _files;
    const ModelHost& _host;
    std::shared_ptr<SpeechRecognizer> _recognizer;
    std::optional<QString> _modelPath;
    bool _isLoading = false;
    AsyncEvent _loadEnded;
    int _requestsInFlight = 0;
    std::unique_ptr<AsyncEvent> _idle;
};

}  // namespace vellis
