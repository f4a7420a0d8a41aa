#include "core/pipeline/speech/WhisperService.h"

#include "core/pipeline/audio/WhisperArtifacts.h"
#include "core/pipeline/models/ModelCatalogue.h"
#include "core/pipeline/models/ModelHost.h"
#include "core/pipeline/speech/ModelFileFetcher.h"
#include "core/pipeline/speech/ModelFileGate.h"
#include "core/pipeline/speech/SpeechTexts.h"
#include "platform/ggml/ComputeThreads.h"

#include <exception>
#include <utility>

namespace vellis {

WhisperService::WhisperService(AsrModel model, std::optional<int> gpuDevice,
                               SpeechRecognizerFactory recognizers, std::shared_ptr<ModelFileFetcher> fetcher,
                               std::shared_ptr<ModelFileGate> files, const ModelHost& host)
    : _model(model),
      _gpuDevice(gpuDevice),
      _recognizers(std::move(recognizers)),
      _fetcher(std::move(fetcher)),
      _files(std::move(files)),
      _host(host) {}

const SpeechRequest& WhisperService::request() {
    static const SpeechRequest fixed = [] {
        SpeechRequest request;
        request.threads = ComputeThreads::machine().speech;
        return request;
    }();
    return fixed;
}

QCoro::Task<> WhisperService::resolveModelFile(DownloadProgress onProgress) {
    if (_modelPath) co_return;
    const QString fileName = speechModelFileName(asrModelName(_model));
    const QString path = speechModelPath(asrModelName(_model));
    const ModelFileState state = co_await _files->check(path, ModelKind::speech);
    // Only a usable file is loaded. A refused one stays until this download replaces it.
    if (!state.isUsable()) {
        const QUrl url = _host.fileUrl(fileName);
        std::shared_ptr<DownloadCancelToken> noCancel;
        co_await _fetcher->fetch(path, fileName, url, onProgress, noCancel);
        co_await _files->acceptDownloaded(path, ModelKind::speech);
    }
    _modelPath = path;
}

QCoro::Task<> WhisperService::ensureLoaded(DownloadProgress onProgress) {
    // Checked before anything is downloaded: without a recogniser the file would be of no use.
    if (!_recognizers) throw SpeechRecognizerUnavailableError(speech_texts::speechRecognizerUnavailable());
    // Callers that arrive during a load share it instead of loading the model twice.
    while (_isLoading) co_await _loadEnded.wait();
    if (_modelPath && _recognizer) co_return;
    _isLoading = true;
    std::exception_ptr failure;
    try {
        co_await resolveModelFile(onProgress);
        if (!_recognizer) {
            std::shared_ptr<SpeechRecognizer> recognizer = _recognizers();
            const QString path = *_modelPath;
            co_await recognizer->load(path);
            _recognizer = std::move(recognizer);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    _isLoading = false;
    _loadEnded.fire();
    if (failure) std::rethrow_exception(failure);
}

QCoro::Task<QString> WhisperService::transcribeWav(QString wavPath, std::optional<QString> language) {
    ++_requestsInFlight;
    SpeechRequest sent = request();
    if (language) sent.language = *language;
    QString text;
    std::exception_ptr failure;
    try {
        co_await ensureLoaded();
        // Held for the whole request, so a dispose meanwhile cannot free the model under it.
        std::shared_ptr<SpeechRecognizer> recognizer = _recognizer;
        text = co_await recognizer->transcribeWav(wavPath, sent);
    } catch (...) {
        failure = std::current_exception();
    }
    if (--_requestsInFlight == 0 && _idle) {
        auto idle = std::move(_idle);
        idle->fire();
    }
    if (failure) std::rethrow_exception(failure);
    co_return stripWhisperArtifacts(text);
}

QCoro::Task<> WhisperService::waitIdle() {
    if (_requestsInFlight == 0) co_return;
    if (!_idle) _idle = std::make_unique<AsyncEvent>();
    co_await _idle->wait();
}

QCoro::Task<> WhisperService::dispose() {
    if (auto recognizer = std::exchange(_recognizer, nullptr)) recognizer->release();
    co_return;
}

}  // namespace vellis
