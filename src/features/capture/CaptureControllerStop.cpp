// Stopping a recording: the guard, the stop sequence, the kept recording (AAC, or WAV when the
// encoder fails), the drain of the transcription queue and the note without on-device models.
#include "features/capture/CaptureController.h"

#include "base/framework/AppPaths.h"
#include "base/framework/PrivateFiles.h"
#include "base/framework/RunDetached.h"
#include "core/data/notes/NoteRepository.h"
#include "core/pipeline/audio/AudioTexts.h"
#include "core/pipeline/audio/PendingSourceAudio.h"
#include "core/pipeline/audio/TranscriptionQueue.h"
#include "core/pipeline/audio/WavFile.h"
#include "features/capture/CaptureFailures.h"
#include "features/capture/CaptureTexts.h"
#include "features/capture/bridges/AacAudioEncoder.h"
#include "features/capture/bridges/RecordingService.h"
#include "features/capture/recording/LiveChunkPath.h"
#include "features/capture/recording/PendingRawAudio.h"
#include "platform/audio/AudioFormat.h"

#include <QFile>
#include <QFileInfo>

namespace vellis {

namespace {

const QString kAacSuffix = QStringLiteral(".m4a");
const QString kWavSuffix = QStringLiteral(".wav");

NoteBlock paragraph(const QString& text) {
    return NoteBlock{.type = NoteBlockType::paragraph, .text = text};
}

void removeQuietly(const QString& path) {
    if (!path.isEmpty() && QFile::exists(path)) QFile::remove(path);
}

}  // namespace

bool CaptureController::isStopRunning() const {
    return _stoppingGeneration == _generation.current();
}

QCoro::Task<> CaptureController::stop() {
    auto self = shared_from_this();
    if (isStopRunning() || !isRecording()) co_return;
    // The guard belongs to this capture: a stop abandoned by a discard does not hold up the next
    // capture's stop while it winds down.
    const quint64 generation = _generation.current();
    _stoppingGeneration = generation;
    std::exception_ptr failure;
    try {
        co_await stopGuarded();
    } catch (...) {
        failure = std::current_exception();
    }
    if (_stoppingGeneration == generation) _stoppingGeneration.reset();
    if (failure) std::rethrow_exception(failure);
}

QCoro::Task<> CaptureController::stopGuarded() {
    auto self = shared_from_this();
    StopRun run;
    run.generation = _generation.current();
    run.noteId = _noteId;
    _finishStartMs = _clock.nowMs();
    _prepMs = 0;
    co_await stopRecording();

    std::exception_ptr failure;
    try {
        co_await runStopSteps(run);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure) co_return;
    if (isStale(run.generation)) {
        co_await settleAbandoned(run);
        co_return;
    }
    co_await salvageRecording(run);
    if (isStale(run.generation)) co_return;
    finishError(wrapFailure(capturetexts::processingFailed, failure));
}

QCoro::Task<> CaptureController::stopRecording() {
    auto self = shared_from_this();
    _tickTimer.reset();
    cancelMicSubscription();
    try {
        co_await recorder()->stop();
    } catch (const std::exception& error) {
        // The audio received so far is the recording; the stop goes on with it.
        _log.error(QStringLiteral("capture.recorder-stop-failed"), error);
    }
    if (_recorderNeedsReset) co_await resetRecorder();
    if (_recordingService) co_await _recordingService->stop();
}

QCoro::Task<> CaptureController::runStopSteps(StopRun& run) {
    auto self = shared_from_this();
    run.repository = co_await noteRepository();
    if (isStale(run.generation)) co_return;
    if (run.noteId) {
        NoteUpdate processing;
        processing.title = capturetexts::processingNoteTitle;
        processing.blocks = QList<NoteBlock>{paragraph(_viaCloud ? capturetexts::transcribingInCloudBody
                                                                 : capturetexts::transcribingOnDeviceBody)};
        co_await run.repository->updateNote(*run.noteId, processing);
        if (isStale(run.generation)) co_return;
    }
    if (_deferRequested) {
        co_await saveDeferred(run);
        co_return;
    }
    if (_viaCloud) {
        co_await stopForCloud(run);
        co_return;
    }
    if (_liveTranscribe) startModelLoad();
    update({.stage = _liveTranscribe ? CaptureStage::transcribing : CaptureStage::saving});

    co_await finalizeInto(run);
    if (isStale(run.generation)) {
        co_await settleAbandoned(run);
        co_return;
    }
    const bool hasRecording = run.kept && run.kept->path;
    co_await keepRecordingOnNote(run);
    if (isStale(run.generation)) co_return;
    _prepMs = _clock.nowMs() - _finishStartMs;

    co_await drainQueue(run);
    if (isStale(run.generation)) co_return;
    if (!_liveTranscribe) {
        NoteUpdate voiceNote;
        voiceNote.title = audio_texts::voiceNoteTitle();
        voiceNote.pending = hasRecording;
        voiceNote.blocks = QList<NoteBlock>{paragraph(capturetexts::withoutModelsBody)};
        if (run.noteId) co_await run.repository->updateNote(*run.noteId, voiceNote);
        if (isStale(run.generation)) co_return;
        finishDone(run.noteId, audio_texts::voiceNoteTitle());
        co_return;
    }
    co_await shapeAndUpdate(run.repository, run.generation, run.tailDrainMs);
}

QCoro::Task<> CaptureController::finalizeInto(StopRun& run) {
    auto self = shared_from_this();
    run.kept = co_await finalizeSourceAudio();
}

QCoro::Task<CaptureController::KeptRecording> CaptureController::finalizeSourceAudio() {
    auto self = shared_from_this();
    // Taken at once, so neither a cancel nor a discard meanwhile deletes the raw file under it.
    const std::unique_ptr<PendingRawAudio> raw = std::move(_raw);
    KeptRecording kept;
    if (!raw) co_return kept;
    kept.rawPath = raw->path();
    raw->close();
    const QFileInfo rawFile(kept.rawPath);
    if (!rawFile.exists() || rawFile.size() == 0) {
        removeQuietly(kept.rawPath);
        co_return kept;
    }
    const QString audioDir = keptAudioDir(appDataDir());
    QString aacPath;
    QString wavPath;
    try {
        if (!makePrivateFolder(audioDir)) throw VellisError(QStringLiteral("Cannot create %1").arg(audioDir));
        const QString stamp = QString::number(freshAudioStamp(audioDir, _clock, keptAudioSuffixes()));
        aacPath = audioDir + QLatin1Char('/') + stamp + kAacSuffix;
        wavPath = audioDir + QLatin1Char('/') + stamp + kWavSuffix;
        const qint64 durationMs = audio::pcmDurationMs(_pcmBytes);
        const std::optional<QString> encoded = co_await AacAudioEncoder::encode(aacPath, kept.rawPath);
        if (encoded) {
            kept.path = *encoded;
        } else {
            removeQuietly(aacPath);
            co_await pcmFileToWav(kept.rawPath, wavPath);
            kept.path = wavPath;
        }
        restrictToOwner(*kept.path);
        kept.durationMs = durationMs;
    } catch (...) {
        // Nothing kept; the raw file stays in the pending folder for start-up recovery.
        removeQuietly(aacPath);
        removeQuietly(wavPath);
        kept.path.reset();
        kept.durationMs.reset();
    }
    co_return kept;
}

QCoro::Task<> CaptureController::keepRecordingOnNote(StopRun& run) {
    auto self = shared_from_this();
    if (!run.kept || !run.kept->path || !run.noteId || !run.repository) co_return;
    const KeptRecording kept = *run.kept;
    NoteUpdate attach;
    attach.audioPath = kept.path;
    attach.audioDurationMs = kept.durationMs;
    co_await run.repository->updateNote(*run.noteId, attach);
    // On the note now: the raw copy has done its work.
    run.kept.reset();
    removeQuietly(kept.rawPath);
    if (run.noteId == _noteId) _noteHasRecording = true;
}

QCoro::Task<> CaptureController::settleAbandoned(StopRun& run) {
    auto self = shared_from_this();
    if (!run.kept) co_return;
    if (_discardedGenerations.count(run.generation)) {
        // Only a discard throws away what the stop made.
        removeQuietly(run.kept->path.value_or(QString()));
        removeQuietly(run.kept->rawPath);
        run.kept.reset();
        co_return;
    }
    // Saved for later, or overtaken: the recording stays with its note.
    co_await salvageRecording(run);
}

QCoro::Task<> CaptureController::salvageRecording(StopRun& run) {
    auto self = shared_from_this();
    // The raw audio not yet finalised is finalised now, so the note can keep its recording.
    if (!run.kept && _raw) co_await finalizeInto(run);
    if (!run.kept || !run.kept->path) co_return;
    try {
        if (!run.repository) run.repository = co_await noteRepository();
        co_await keepRecordingOnNote(run);
    } catch (...) {
    }
    if (!run.kept) co_return;
    // The note could not take the kept file: the raw file in the pending folder stays, and the
    // next start turns it into the note's recording.
    removeQuietly(*run.kept->path);
    run.kept.reset();
}

QCoro::Task<> CaptureController::drainQueue(StopRun& run) {
    auto self = shared_from_this();
    run.tailDrainMs = 0;
    if (!_liveTranscribe || !_queue || !_live) co_return;
    _queue->resume();
    const qint64 started = _clock.nowMs();
    if (std::optional<QByteArray> tail = _live->flush())
        _queue->enqueue(_nextSegmentIndex++, std::move(*tail));
    co_await waitForModelLoad();
    if (!isStale(run.generation) && _liveTranscribe && _queue) co_await _queue->drainToCompletion();
    run.tailDrainMs = _clock.nowMs() - started;
}

}  // namespace vellis
