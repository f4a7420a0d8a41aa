#include "core/pipeline/speech/ModelService.h"

#include "base/framework/EventLogFormat.h"
#include "core/pipeline/audio/AsyncEvent.h"
#include "core/pipeline/models/ModelCatalogue.h"
#include "core/pipeline/shaping/GemmaService.h"
#include "core/pipeline/speech/ModelFileFetcher.h"
#include "core/pipeline/speech/ModelsNotDownloadedException.h"
#include "core/pipeline/speech/SpeechTexts.h"
#include "core/pipeline/speech/WhisperService.h"
#include "platform/llm/LlmRuntime.h"

#include <QFile>
#include <QFileInfo>

#include <exception>
#include <utility>

namespace vellis {

// One load that every caller shares while it runs; a failed one is forgotten by its slot.
struct ModelService::StoredLoad {
    bool isFinished = false;
    std::exception_ptr failure;
    AsyncEvent done;
};

namespace {

QCoro::Task<> awaitLoad(std::shared_ptr<ModelService::StoredLoad> load) {
    if (!load->isFinished) co_await load->done.wait();
    if (load->failure) std::rethrow_exception(load->failure);
}

void removeFileIfPresent(const QString& path) {
    if (QFile::exists(path)) QFile::remove(path);
}

DownloadProgress stageProgress(ModelDownloadProgress onProgress, QString stage) {
    return [onProgress = std::move(onProgress), stage = std::move(stage)](double fraction) {
        if (onProgress) onProgress(stage, fraction);
    };
}

}  // namespace

std::shared_ptr<ModelService> ModelService::create(ModelServiceConfig config,
                                                   ModelServiceDependencies dependencies) {
    return std::shared_ptr<ModelService>(new ModelService(std::move(config), std::move(dependencies)));
}

ModelService::ModelService(ModelServiceConfig config, ModelServiceDependencies dependencies)
    : _config(std::move(config)), _deps(std::move(dependencies)) {}

std::shared_ptr<WhisperService> ModelService::makeWhisperService() const {
    return std::make_shared<WhisperService>(_config.speechModel, _config.transcriptionGpuDevice,
                                            _deps.recognizers, _deps.fetcher, _deps.files, *_deps.host);
}

QCoro::Task<> ModelService::awaitStoredLoad(bool isFullLoad) {
    auto self = shared_from_this();
    std::shared_ptr<StoredLoad>& slot = isFullLoad ? _fullLoad : _whisperLoad;
    std::shared_ptr<StoredLoad> load = slot;
    if (!load) {
        load = std::make_shared<StoredLoad>();
        slot = load;
        try {
            if (isFullLoad) {
                co_await runFullLoad();
            } else {
                co_await runWhisperLoad();
            }
        } catch (const std::exception&) {
            // Every caller waiting on this load sees its failure.
            load->failure = std::current_exception();
            // The next call tries again; an unload meanwhile may already have dropped it.
            if (slot == load) slot.reset();
        }
        load->isFinished = true;
        load->done.fire();
    }
    co_await awaitLoad(load);
}

QCoro::Task<> ModelService::ensureLoaded() {
    return awaitStoredLoad(true);
}

QCoro::Task<> ModelService::ensureWhisperLoaded() {
    return awaitStoredLoad(false);
}

QCoro::Task<> ModelService::loadWhisper() {
    auto self = shared_from_this();
    if (auto loaded = _whisper) {
        co_await loaded->ensureLoaded();
        co_return;
    }
    auto whisper = makeWhisperService();
    co_await whisper->ensureLoaded();
    if (_whisper) {
        // The other kind of load was quicker; keep one recogniser.
        co_await whisper->dispose();
    } else {
        _whisper = whisper;
    }
}

// A file that still needs its first check is checked here, before anything loads it; a refused
// one counts as missing, so the capture goes on as it does without models.
QCoro::Task<> ModelService::runWhisperLoad() {
    auto self = shared_from_this();
    if (!(co_await checkTranscriptModelFile()).isUsable()) throw ModelsNotDownloadedException();
    co_await loadWhisper();
}

QCoro::Task<> ModelService::runFullLoad() {
    auto self = shared_from_this();
    // The speech model first: the language model is not even checked while it is missing.
    if (!(co_await checkTranscriptModelFile()).isUsable()) throw ModelsNotDownloadedException();
    if (!(co_await checkLanguageModelFile()).isUsable()) throw ModelsNotDownloadedException();
    co_await loadWhisper();
    if (_runtimeModel && _shaper) co_return;
    const LlmSpec spec = llmSpec(_config.llm, *_deps.host);
    const QString path = languageModelPath();
    co_await _deps.runtime->installFromFile(path, spec.family);
    const LlmBackend backend = _config.useGpuForLlm ? LlmBackend::Gpu : LlmBackend::Cpu;
    std::shared_ptr<LlmRuntimeModel> model =
        co_await _deps.runtime->open(spec.fileName, spec.maxTokens, backend);
    _runtimeModel = model;
    _shaper = std::make_shared<GemmaService>(model, shapingCharBudget(spec.maxTokens), *_deps.clock);
}

void ModelService::retain() {
    ++_pins;
}

QCoro::Task<> ModelService::release() {
    auto self = shared_from_this();
    if (_pins > 0) --_pins;
    if (_pins == 0 && _unloadWhenIdle) {
        _unloadWhenIdle = false;
        co_await unload();
    }
}

void ModelService::disposeWhenIdle() {
    if (_pins < 1) {
        unload();  // runs on by itself; the service keeps itself alive until it is done
    } else {
        _unloadWhenIdle = true;
    }
}

QCoro::Task<> ModelService::closeLanguageModel() {
    auto self = shared_from_this();
    if (auto shaper = _shaper) co_await shaper->haltAndWait();
    if (auto model = std::exchange(_runtimeModel, nullptr)) co_await model->close();
    _shaper.reset();
}

QCoro::Task<> ModelService::unload() {
    auto self = shared_from_this();
    if (auto shaper = _shaper) co_await shaper->haltAndWait();
    if (auto whisper = _whisper) co_await whisper->waitIdle();
    if (auto model = std::exchange(_runtimeModel, nullptr)) co_await model->close();
    _shaper.reset();
    if (auto whisper = std::exchange(_whisper, nullptr)) co_await whisper->dispose();
    _fullLoad.reset();
    _whisperLoad.reset();
}

LlmBackend ModelService::llmBackend() const {
    if (_runtimeModel) return _runtimeModel->backend();
    return _config.useGpuForLlm ? LlmBackend::Gpu : LlmBackend::Cpu;
}

QString ModelService::llmLabel() const {
    return llmSpec(_config.llm, *_deps.host).label;
}

bool ModelService::whisperDownloaded(AsrModel model) const {
    // Without a recogniser a speech model file is of no use, so it counts as missing.
    return _deps.recognizers &&
           _deps.files->stateOf(speechModelPath(asrModelName(model)), ModelKind::speech).isUsable();
}

bool ModelService::transcriptModelDownloaded() const {
    return whisperDownloaded(_config.speechModel);
}

bool ModelService::languageModelDownloaded() const {
    // Without a runtime that can install it, a model file is of no use, so it counts as missing.
    if (_deps.runtime && _deps.runtime->cannotInstallReason()) return false;
    return _deps.files->stateOf(languageModelPath(), ModelKind::language).isUsable();
}

bool ModelService::modelsDownloaded() const {
    return transcriptModelDownloaded() && languageModelDownloaded();
}

QString ModelService::languageModelPath() const {
    return desktopLlmPath(llmSpec(_config.llm, *_deps.host).fileName);
}

QCoro::Task<ModelFileState> ModelService::checkTranscriptModelFile() {
    auto self = shared_from_this();
    const QString path = speechModelPath(asrModelName(_config.speechModel));
    if (!_deps.recognizers)
        co_return ModelFileState{ModelFileState::Status::missing, QFileInfo(path).fileName()};
    co_return co_await _deps.files->check(path, ModelKind::speech);
}

QCoro::Task<ModelFileState> ModelService::checkLanguageModelFile() {
    auto self = shared_from_this();
    const QString path = languageModelPath();
    if (_deps.runtime && _deps.runtime->cannotInstallReason())
        co_return ModelFileState{ModelFileState::Status::missing, QFileInfo(path).fileName()};
    co_return co_await _deps.files->check(path, ModelKind::language);
}

// "whisper ModelDownloadException: <why>": the type alone cannot tell a silent host from a full disk.
void ModelService::logDownloadFailure(const char* model, const std::exception& error) const {
    if (!_deps.logEvent) return;
    const QString type = errorTypeName(error);
    QString reason = QString::fromUtf8(error.what());
    if (reason.startsWith(type + QStringLiteral(": "))) reason.remove(0, type.size() + 2);
    _deps.logEvent(QStringLiteral("model.download-failed"),
                   QString::fromLatin1(model) + QLatin1Char(' ') + eventlog::errorDetail(type, reason, {}));
}

QCoro::Task<> ModelService::downloadTranscriptModels(ModelDownloadProgress onProgress) {
    auto self = shared_from_this();
    auto whisper = makeWhisperService();
    std::exception_ptr failure;
    try {
        DownloadProgress progress = stageProgress(onProgress, speech_texts::transcriptionModelStage());
        co_await whisper->ensureLoaded(progress);
    } catch (const std::exception& error) {
        logDownloadFailure("whisper", error);
        failure = std::current_exception();
    }
    // This service only fetched and tried the model; the capture loads its own.
    co_await whisper->dispose();
    if (failure) std::rethrow_exception(failure);
}

QCoro::Task<> ModelService::downloadLanguageModel(ModelDownloadProgress onProgress,
                                                  std::shared_ptr<DownloadCancelToken> cancel) {
    auto self = shared_from_this();
    const LlmSpec spec = llmSpec(_config.llm, *_deps.host);
    const QString path = desktopLlmPath(spec.fileName);
    try {
        if (const std::optional<QString> reason = _deps.runtime->cannotInstallReason())
            throw LlmRuntimeError(*reason);
        const ModelFileState state = co_await _deps.files->check(path, ModelKind::language);
        // A refused file stays until this download replaces it.
        if (!state.isUsable()) {
            DownloadProgress progress = stageProgress(onProgress, speech_texts::languageModelStage());
            const QString fileName = spec.fileName;
            const QUrl url = spec.downloadUrl;
            co_await _deps.fetcher->fetch(path, fileName, url, progress, cancel);
            co_await _deps.files->acceptDownloaded(path, ModelKind::language);
        }
        co_await _deps.runtime->installFromFile(path, spec.family);
    } catch (const std::exception& error) {
        logDownloadFailure("llm", error);
        throw;
    }
}

QCoro::Task<> ModelService::downloadModels(ModelDownloadProgress onProgress) {
    auto self = shared_from_this();
    co_await downloadTranscriptModels(onProgress);
    co_await downloadLanguageModel(onProgress);
}

QCoro::Task<> ModelService::deleteTranscriptModels() {
    auto self = shared_from_this();
    if (auto whisper = std::exchange(_whisper, nullptr)) {
        co_await whisper->waitIdle();
        co_await whisper->dispose();
    }
    _whisperLoad.reset();
    _fullLoad.reset();
    const QString path = speechModelPath(asrModelName(_config.speechModel));
    removeFileIfPresent(path);
    _deps.files->forget(path);
}

QCoro::Task<> ModelService::deleteLanguageModel() {
    auto self = shared_from_this();
    co_await closeLanguageModel();
    _fullLoad.reset();
    const LlmModel model = _config.llm;
    co_await removeLanguageModelFile(model);
}

QCoro::Task<> ModelService::removeLanguageModelFile(LlmModel model) {
    auto self = shared_from_this();
    const QString fileName = llmSpec(model, *_deps.host).fileName;
    const QString path = desktopLlmPath(fileName);
    removeFileIfPresent(path);
    _deps.files->forget(path);
    const bool installed = co_await _deps.runtime->isInstalled(fileName);
    if (installed) co_await _deps.runtime->uninstall(fileName);
}

ModelServiceSlot::ModelServiceSlot(ModelServiceDependencies dependencies) : _deps(std::move(dependencies)) {}

ModelServiceSlot::~ModelServiceSlot() {
    if (_current) _current->disposeWhenIdle();
}

std::shared_ptr<ModelService> ModelServiceSlot::serviceFor(const ModelServiceConfig& config) {
    if (_current && _current->config() == config) return _current;
    if (_current) _current->disposeWhenIdle();
    _current = ModelService::create(config, _deps);
    return _current;
}

}  // namespace vellis
