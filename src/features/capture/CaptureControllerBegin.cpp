// Starting a recording: the fresh state, the checks, the placeholder note, the pending raw file,
// the pinned models and their load.
#include "features/capture/CaptureController.h"

#include "base/framework/AppPaths.h"
#include "base/framework/ProviderContainer.h"
#include "base/framework/RunDetached.h"
#include "core/data/notes/NoteRepository.h"
#include "core/data/notes/NotebookRepository.h"
#include "core/data/notes/SyncHousekeeping.h"
#include "core/data/notes/TrashRepository.h"
#include "core/pipeline/audio/PendingSourceAudio.h"
#include "core/pipeline/audio/TranscriptStitcher.h"
#include "core/pipeline/speech/ModelService.h"
#include "features/capture/CaptureFailures.h"
#include "features/capture/CaptureTexts.h"
#include "features/capture/bridges/RecordingService.h"
#include "features/capture/microphone/MicStartFailure.h"
#include "features/capture/providers/ModelProviders.h"
#include "features/capture/recording/LiveChunkPath.h"
#include "features/capture/recording/PendingRawAudio.h"
#include "features/capture/settings/CaptureSettingsController.h"
#include "features/notes/player/AudioPlayerProviders.h"

#include <QFile>

namespace vellis {

namespace {

QCoro::Task<> closePlayer(std::shared_ptr<AudioPlayerController> player) {
    co_await player->close();
}

}  // namespace

QCoro::Task<> CaptureController::begin(std::optional<QString> notebookId, std::optional<QString> folderId) {
    auto self = shared_from_this();
    const quint64 generation = resetForNewCapture(notebookId, folderId);
    BeginProgress progress;

    try {
        const bool granted = co_await recorder()->hasPermission();
        if (isStale(generation)) co_return;
        if (!granted) {
            failBeforeNote(capturetexts::microphonePermissionNeeded);
            co_return;
        }
        _noMic = false;
        _micFailed = false;
        co_await resolveMic();
    } catch (...) {
        if (!isStale(generation))
            failBeforeNote(wrapFailure(capturetexts::couldNotStartRecording, std::current_exception()));
        co_return;
    }
    if (isStale(generation)) co_return;
    if (_noMic) {
        failBeforeNote(capturetexts::noMicrophoneMessage, capturetexts::noMicrophoneTitle);
        co_return;
    }

    decideRoad();

    std::exception_ptr failure;
    try {
        co_await makePlaceholder(generation, progress);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) discardSourceAudio();
    if (isStale(generation)) {
        co_await abandonBegin(generation, progress);
        co_return;
    }
    if (failure) {
        finishError(wrapFailure(capturetexts::couldNotStartRecording, failure));
        co_return;
    }

    co_await readStartStats(generation);
    if (isStale(generation)) {
        co_await abandonBegin(generation, progress);
        co_return;
    }
    if (_liveTranscribe) startModelLoad();

    try {
        co_await startIndicatorAndMicrophone(generation, progress);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure && !isStale(generation)) {
        if (_recordingService) co_await _recordingService->stop();
        discardSourceAudio();
    }
    if (isStale(generation)) {
        co_await abandonBegin(generation, progress);
        co_return;
    }
    if (failure) {
        if (const std::optional<MicStartFailure> known = classifyMicStartFailure(failure)) {
            finishError(known->message, known->title);
        } else {
            finishError(wrapFailure(capturetexts::couldNotStartRecording, failure));
        }
        co_return;
    }
    // The stream failed before any audio and its error path has already ended the capture.
    if (_micFailed) co_return;

    CaptureStateUpdate recording{.stage = CaptureStage::recording,
                                 .elapsed = std::chrono::milliseconds(0),
                                 .activeNoteId = _noteId,
                                 .micConnecting = false,
                                 .activeMicLabel = _micLabel};
    if (_mic.fellBack)
        recording.micNotice = capturetexts::micFallbackNotice(micPreferenceLabel(settings().micPreference));
    update(recording);
    startTimer();
}

quint64 CaptureController::resetForNewCapture(const std::optional<QString>& notebookId,
                                              const std::optional<QString>& folderId) {
    _notebookId = notebookId;
    _folderId = folderId;
    _backgrounded = false;
    const quint64 generation = _generation.next();
    cancelCloud();
    _noteId.reset();
    _regeneration.reset();
    _cloudOwnedAudio.reset();
    _createdNote = false;
    _noteHasRecording = false;
    _retranscribing = false;
    _keptTitle.reset();
    _deferRequested = false;
    _modelLoad.reset();
    _levels.reset();
    _levelFramer = PcmFramer(audio::kFrameBytes);
    _pcmBytes = 0;
    // A recording without live transcription has no pipeline: nothing of the last one may linger.
    _live.reset();
    dropQueue();
    _stitcher.reset();
    releaseExtractedTemp();

    runDetached(closePlayer(container().read(audioPlayerControllerProvider)));

    CaptureState fresh;
    fresh.style = settings().defaultStyle;
    setState(fresh);
    return generation;
}

void CaptureController::decideRoad() {
    _viaCloud = useCloud();
    pinModels();
    const CaptureSettings& current = settings();
    if (_viaCloud) {
        _cloudPreview = current.streamingPreview && _models->transcriptModelDownloaded();
        _liveTranscribe = _cloudPreview;
    } else {
        _cloudPreview = false;
        _liveTranscribe = _models->modelsDownloaded();
    }
    _keepSourceAudio = current.keepSourceAudio;
    _captureRawAudio = _viaCloud || _keepSourceAudio;
    _dropAudioAfterCloud = _viaCloud && !_keepSourceAudio;
}

QCoro::Task<> CaptureController::makePlaceholder(quint64 generation, BeginProgress& progress) {
    const std::shared_ptr<NoteRepository> repository = co_await noteRepository();
    if (isStale(generation)) co_return;
    QString notebookId;
    if (_notebookId && !_notebookId->isEmpty()) {
        notebookId = *_notebookId;
    } else {
        notebookId = co_await defaultNotebookId();
        if (isStale(generation)) co_return;
    }
    const NoteBlock body{.type = NoteBlockType::paragraph, .text = capturetexts::recordingPlaceholderBody};
    const QString id =
        co_await repository->createNote(notebookId, _folderId, capturetexts::recordingPlaceholderTitle,
                                        state().style, {body}, NewNoteOptions{.pending = true});
    progress.noteId = id;
    if (isStale(generation)) co_return;
    _noteId = id;
    _createdNote = true;
    setupSourceSink(id);
}

QCoro::Task<QString> CaptureController::defaultNotebookId() {
    const std::shared_ptr<NotebookRepository> notebookStore = co_await notebookRepository();
    QList<Notebook> notebooks = co_await notebookStore->getNotebooks();
    if (notebooks.isEmpty()) {
        // Every notebook is in the trash: record into a fresh "Notes", as the store seeds at start.
        const std::shared_ptr<SyncHousekeeping> housekeeping = co_await syncHousekeeping();
        co_await housekeeping->ensureSeeded();
        notebooks = co_await notebookStore->getNotebooks();
    }
    if (notebooks.isEmpty()) throw VellisError(capturetexts::noNotebookToRecordInto);
    co_return notebooks.front().id;
}

QCoro::Task<> CaptureController::readStartStats(quint64 generation) {
    const std::optional<DeviceStatsSnapshot> stats = co_await DeviceStats::read();
    if (isStale(generation)) co_return;
    _startStats = stats;
    _batteryAtStart = stats ? stats->batteryLevel : std::nullopt;
    _batteryLast = _batteryAtStart;
    _maxBatteryTempC = stats ? stats->batteryTemperatureC : std::nullopt;
    _ticks = 0;
    _lastVoiceAt = std::chrono::milliseconds(0);
    _routeSwitched = false;
    _recorderNeedsReset = false;
}

QCoro::Task<> CaptureController::startIndicatorAndMicrophone(quint64 generation, BeginProgress& progress) {
    _recordingService = container().read(recordingServiceProvider);
    _recordingService->setActionReceiver([weakSelf = weak_from_this()](const QString& action) {
        if (const auto self = weakSelf.lock()) self->handleRecordingAction(action);
    });
    _indicatorOwner = generation;
    progress.indicatorStarted = true;
    co_await _recordingService->start();
    if (isStale(generation)) co_return;
    co_await openMicStream(generation, progress);
}

QCoro::Task<> CaptureController::abandonBegin(quint64 generation, BeginProgress progress) {
    auto self = shared_from_this();
    // Only what this begin set going and no newer capture has taken over.
    if (progress.streamStarted && _streamOwner == generation) {
        cancelMicSubscription();
        try {
            co_await recorder()->stop();
        } catch (...) {
        }
    }
    if (progress.indicatorStarted && _indicatorOwner == generation && _recordingService)
        co_await _recordingService->stop();
    if (progress.noteId) {
        if (_noteId == progress.noteId) {
            _noteId.reset();
            _createdNote = false;
        }
        try {
            const std::shared_ptr<TrashRepository> trash = co_await trashRepository();
            co_await trash->deleteNote(*progress.noteId);
        } catch (...) {
        }
    }
}

void CaptureController::failBeforeNote(const QString& message, const std::optional<QString>& title) {
    update({.stage = CaptureStage::error, .error = message, .errorTitle = title, .clearActiveNote = true});
}

void CaptureController::setupSourceSink(const QString& noteId) {
    discardSourceAudio();
    if (!_captureRawAudio) return;
    _raw = PendingRawAudio::create(pendingSourcePath(appDataDir(), noteId));
}

void CaptureController::discardSourceAudio() {
    const std::unique_ptr<PendingRawAudio> raw = std::move(_raw);
    if (!raw) return;
    raw->close();
    if (QFile::exists(raw->path())) QFile::remove(raw->path());
}

void CaptureController::pinModels() {
    releaseModels();
    _models = container().read(modelServiceProvider);
    _models->retain();
}

void CaptureController::releaseModels() {
    if (const std::shared_ptr<ModelService> models = std::exchange(_models, nullptr))
        runDetached(models->release());
}

void CaptureController::startModelLoad() {
    if (_modelLoad) return;
    const std::shared_ptr<ModelService> models = _models ? _models : container().read(modelServiceProvider);
    _modelLoad = std::make_shared<ModelLoad>();
    runDetached(runModelLoad(models, _modelLoad, _viaCloud));
}

QCoro::Task<> CaptureController::runModelLoad(std::shared_ptr<ModelService> models,
                                              std::shared_ptr<ModelLoad> load, bool speechOnly) {
    auto self = shared_from_this();
    try {
        if (speechOnly) {
            co_await models->ensureWhisperLoaded();
        } else {
            co_await models->ensureLoaded();
        }
    } catch (...) {
        // The recording goes on untranscribed, and its stop treats it as one without models.
        if (_modelLoad == load) _liveTranscribe = false;
    }
    load->isSettled = true;
    load->settled.fire();
}

QCoro::Task<> CaptureController::waitForModelLoad() {
    const std::shared_ptr<ModelLoad> load = _modelLoad;
    if (load && !load->isSettled) co_await load->settled.wait();
}

}  // namespace vellis
