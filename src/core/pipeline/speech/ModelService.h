#pragma once

#include "base/framework/Clock.h"
#include "core/pipeline/models/DownloadCancelToken.h"
#include "core/pipeline/speech/ModelFileGate.h"
#include "core/pipeline/speech/ModelServiceConfig.h"
#include "core/pipeline/speech/SpeechRecognizer.h"
#include "platform/llm/LlmRuntime.h"

#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>

namespace vellis {

class GemmaService;
class LlmRuntime;
class LlmRuntimeModel;
class ModelFileFetcher;
class ModelHost;
class WhisperService;

// What a model service works with; shared by every service the program makes.
struct ModelServiceDependencies {
    std::shared_ptr<LlmRuntime> runtime;
    SpeechRecognizerFactory recognizers;  // empty: this build cannot recognise speech
    std::shared_ptr<ModelFileFetcher> fetcher;
    // Decides which present model files may be loaded (install record, load check).
    std::shared_ptr<ModelFileGate> files;
    const ModelHost* host = nullptr;
    const Clock* clock = &SystemClock::instance();
    // Records an event of the program's event log (name, detail).
    std::function<void(const QString& event, const QString& detail)> logEvent;
};

// Download progress: the stage ("Transcription model", "Language model") and its fraction 0 to 1.
using ModelDownloadProgress = std::function<void(const QString& stage, double fraction)>;

// The shared owner of the speech model and the language model for one combination of settings.
// Models load once, on first use; a capture pins the service while it works, so a service that
// is replaced meanwhile keeps its models until that capture releases it.
class ModelService : public std::enable_shared_from_this<ModelService> {
public:
    static std::shared_ptr<ModelService> create(ModelServiceConfig config,
                                                ModelServiceDependencies dependencies);
    ModelService(const ModelService&) = delete;
    ModelService& operator=(const ModelService&) = delete;

    // Both models; concurrent callers share one load, and a failed load is tried afresh next time.
    QCoro::Task<> ensureLoaded();
    // The speech model alone, for live transcription without the much larger language model.
    QCoro::Task<> ensureWhisperLoaded();

    void retain();
    QCoro::Task<> release();
    // Unloads now when nobody pins the service, else when the last pin is released.
    void disposeWhenIdle();
    // Waits for running generations and transcriptions, then frees both models.
    QCoro::Task<> unload();

    QString llmLabel() const;
    // Whether the model files are installed: present and usable as far as their install record
    // tells. Cheap; a file that still needs its first check counts as not installed.
    bool modelsDownloaded() const;
    bool transcriptModelDownloaded() const;
    bool whisperDownloaded(AsrModel model) const;
    bool languageModelDownloaded() const;
    // Where the chosen models' files stand, settling a file that still needs its first check.
    // A file this build cannot use at all (no recogniser, a runtime that cannot install) is
    // missing.
    QCoro::Task<ModelFileState> checkTranscriptModelFile();
    QCoro::Task<ModelFileState> checkLanguageModelFile();

    QCoro::Task<> downloadModels(ModelDownloadProgress onProgress);
    QCoro::Task<> downloadTranscriptModels(ModelDownloadProgress onProgress);
    QCoro::Task<> downloadLanguageModel(ModelDownloadProgress onProgress,
                                        std::shared_ptr<DownloadCancelToken> cancel = {});
    QCoro::Task<> deleteTranscriptModels();
    QCoro::Task<> deleteLanguageModel();
    QCoro::Task<> removeLanguageModelFile(LlmModel model);

    const ModelServiceConfig& config() const { return _config; }
    bool useGpuForLlm() const { return _config.useGpuForLlm; }
    // Where the language model runs, for the capture statistics: once loaded, the runtime's
    // answer (a runtime without a GPU backend runs a GPU preference on the CPU), else the
    // preference.
    LlmBackend llmBackend() const;
    int pins() const { return _pins; }
    bool isUnloadPending() const { return _unloadWhenIdle; }
    // The loaded models, for the capture that pinned the service; null until loaded.
    WhisperService* whisper() const { return _whisper.get(); }
    GemmaService* shaper() const { return _shaper.get(); }

    struct StoredLoad;

private:
    ModelService(ModelServiceConfig config, ModelServiceDependencies dependencies);

    std::shared_ptr<WhisperService> makeWhisperService() const;
    QString languageModelPath() const;
    QCoro::Task<> awaitStoredLoad(bool isFullLoad);
    QCoro::Task<> runFullLoad();
    QCoro::Task<> runWhisperLoad();
    QCoro::Task<> loadWhisper();
    QCoro::Task<> closeLanguageModel();
    void logDownloadFailure(const char* model, const std::exception& error) const;

    ModelServiceConfig _config;
    ModelServiceDependencies _deps;
    std::shared_ptr<WhisperService> _whisper;
    std::shared_ptr<LlmRuntimeModel> _runtimeModel;
    std::shared_ptr<GemmaService> _shaper;
    std::shared_ptr<StoredLoad> _fullLoad;
    std::shared_ptr<StoredLoad> _whisperLoad;
    int _pins = 0;
    bool _unloadWhenIdle = false;
};

// Keeps the one model service of the current settings: asking with other settings replaces it,
// and the replaced service unloads as soon as no capture pins it.
class ModelServiceSlot {
public:
    explicit ModelServiceSlot(ModelServiceDependencies dependencies);
    ~ModelServiceSlot();

    std::shared_ptr<ModelService> serviceFor(const ModelServiceConfig& config);
    const std::shared_ptr<ModelService>& current() const { return _current; }

private:
    ModelServiceDependencies _deps;
    std::shared_ptr<ModelService> _current;
};

}  // namespace vellis
