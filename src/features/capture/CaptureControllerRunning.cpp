// A running recording: the one-second tick with the maximum length, the silence warning and the
// device checks; pause and resume; the indicator's actions; cancel and discard.
#include "features/capture/CaptureController.h"

#include "base/framework/AppPaths.h"
#include "base/framework/ProviderContainer.h"
#include "base/framework/RunDetached.h"
#include "core/data/notes/NoteRepository.h"
#include "core/data/notes/TrashRepository.h"
#include "core/pipeline/audio/PendingSourceAudio.h"
#include "core/pipeline/audio/TranscriptionQueue.h"
#include "features/capture/bridges/ProcessingService.h"
#include "features/capture/bridges/RecordingService.h"
#include "features/capture/settings/CaptureSettingsController.h"

namespace vellis {

namespace {

constexpr int kTickMs = 1000;
constexpr int kDeviceCheckEveryTicks = 5;
constexpr std::chrono::seconds kSilenceWarningAfter{15};

}  // namespace

void CaptureController::startTimer() {
    _tickTimer = _timers.periodic(kTickMs, [this] { onTick(); });
}

void CaptureController::onTick() {
    const std::chrono::milliseconds elapsed = state().elapsed + std::chrono::milliseconds(kTickMs);
    update({.elapsed = elapsed});
    if (std::chrono::duration_cast<std::chrono::seconds>(elapsed).count() >= settings().maxRecordingSeconds) {
        runDetached(_backgrounded ? stopFromBackground() : stop());
        return;
    }
    maybeSilenceWarning();
    ++_ticks;
    if (_ticks % kDeviceCheckEveryTicks == 0) {
        runDetached(sampleDevice(_generation.current()));
        runDetached(checkMicRoute(_generation.current()));
    }
}

void CaptureController::maybeSilenceWarning() {
    // Only a chosen input that is being transcribed can be judged silent.
    bool isSilent = false;
    if (_mic.device && _liveTranscribe && !state().paused && isRecording())
        isSilent = state().elapsed - _lastVoiceAt >= kSilenceWarningAfter;
    if (isSilent != state().micSilent) update({.micSilent = isSilent});
}

QCoro::Task<> CaptureController::sampleDevice(quint64 generation) {
    auto self = shared_from_this();
    const std::optional<DeviceStatsSnapshot> stats = co_await DeviceStats::read();
    if (!stats || isStale(generation)) co_return;
    if (stats->batteryLevel) _batteryLast = stats->batteryLevel;
    if (stats->batteryTemperatureC && (!_maxBatteryTempC || *stats->batteryTemperatureC > *_maxBatteryTempC))
        _maxBatteryTempC = stats->batteryTemperatureC;
}

QCoro::Task<> CaptureController::pause() {
    auto self = shared_from_this();
    if (!isRecording() || state().paused) co_return;
    const quint64 generation = _generation.current();
    co_await recorder()->pause();
    if (isStale(generation) || !isRecording()) co_return;
    _tickTimer.reset();
    update({.paused = true});
    if (_recordingService) co_await _recordingService->update(true, state().elapsed.count());
}

QCoro::Task<> CaptureController::resume() {
    auto self = shared_from_this();
    if (!isRecording() || !state().paused) co_return;
    const quint64 generation = _generation.current();
    co_await recorder()->resume();
    if (isStale(generation) || !isRecording()) co_return;
    // The pause is not silence.
    _lastVoiceAt = state().elapsed;
    startTimer();
    update({.paused = false});
    if (_recordingService) co_await _recordingService->update(false, state().elapsed.count());
}

const CaptureState& CaptureController::setStyle(NoteStyle style) {
    update({.style = style});
    return state();
}

QCoro::Task<> CaptureController::stopFromBackground() {
    auto self = shared_from_this();
    if (!isRecording()) co_return;
    _backgrounded = true;
    // Sent at once and in order before the stop's own calls; it never fails.
    runDetached(ProcessingService::start());
    co_await stop();
}

void CaptureController::handleRecordingAction(const QString& action) {
    if (action == QLatin1String("pause")) {
        runDetached(pause());
    } else if (action == QLatin1String("resume")) {
        runDetached(resume());
    } else if (action == QLatin1String("stop")) {
        runDetached(stopFromBackground());
    }
}

QCoro::Task<> CaptureController::cancel() {
    auto self = shared_from_this();
    _tickTimer.reset();
    _revealTimer.reset();
    cancelMicSubscription();
    bool isRecorderRunning = state().paused;
    if (!isRecorderRunning) {
        try {
            isRecorderRunning = co_await recorder()->isRecording();
        } catch (...) {
        }
    }
    if (isRecorderRunning) {
        try {
            co_await recorder()->stop();
        } catch (...) {
        }
    }
    if (_recorderNeedsReset) co_await resetRecorder();
    if (_recordingService) {
        co_await _recordingService->stop();
    } else {
        co_await container().read(recordingServiceProvider)->stop();
    }
    discardSourceAudio();
    if (_queue) {
        _queue->pause();
        runDetached(_queue->clearPending());
    }
}

QCoro::Task<> CaptureController::discard() {
    auto self = shared_from_this();
    _discardedGenerations.insert(_generation.current());
    _generation.next();
    cancelCloud();
    _backgrounded = false;
    _deferRequested = false;
    runDetached(ProcessingService::stop());
    co_await cancel();
    co_await deleteCurrentNote();
    releaseModels();
    releaseExtractedTemp();
    setState(CaptureState{});
}

QCoro::Task<> CaptureController::deleteCurrentNote() {
    auto self = shared_from_this();
    const std::optional<QString> noteId = std::exchange(_noteId, std::nullopt);
    const bool created = std::exchange(_createdNote, false);
    // A note the capture did not make (one being redone) is never deleted.
    if (!noteId || !created) co_return;
    try {
        const std::shared_ptr<NoteRepository> repository = co_await noteRepository();
        const std::optional<Note> note = co_await repository->getNote(*noteId);
        const std::shared_ptr<TrashRepository> trash = co_await trashRepository();
        co_await trash->deleteNote(*noteId);
        if (note && note->audioPath && isKeptAudioPath(*note->audioPath, appDataDir()))
            co_await deleteFileQuietly(note->audioPath);
    } catch (...) {
    }
}

}  // namespace vellis
