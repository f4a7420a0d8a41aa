// Importing audio and video files on the device: the placeholder or the note to transcribe again,
// the kept copy, the sound of a video, decoding, and feeding the decoded audio through the
// segmenter and the recogniser one segment at a time.
#include "features/capture/CaptureController.h"

#include "base/framework/AppPaths.h"
#include "base/framework/PrivateFiles.h"
#include "base/framework/RunOnWorker.h"
#include "core/data/notes/NoteRepository.h"
#include "core/data/notes/TrashRepository.h"
#include "core/data/notes/VersionRepository.h"
#include "core/pipeline/audio/ImportedMedia.h"
#include "core/pipeline/audio/PendingSourceAudio.h"
#include "core/pipeline/audio/WavFile.h"
#include "core/pipeline/speech/ModelService.h"
#include "features/capture/CaptureFailures.h"
#include "features/capture/CaptureTexts.h"
#include "features/capture/bridges/AacAudioEncoder.h"
#include "features/capture/recording/LiveChunkPath.h"
#include "features/capture/settings/CaptureSettingsController.h"

#include <QFile>

namespace vellis {

namespace {

// Two seconds of audio: the decoded file is read in blocks of this size, never whole.
constexpr qint64 kFeedBlockBytes = 64'000;
const QString kImportPrefix = QStringLiteral("vellis_import_");
const QString kExtractPrefix = QStringLiteral("vellis_extract_");
const QString kWavSuffix = QStringLiteral(".wav");
const QString kPcmSuffix = QStringLiteral(".pcm");
const QString kAacSuffix = QStringLiteral(".m4a");

void removeQuietly(const std::optional<QString>& path) {
    if (path && !path->isEmpty() && QFile::exists(*path)) QFile::remove(*path);
}

NoteBlock paragraph(const QString& text) {
    return NoteBlock{.type = NoteBlockType::paragraph, .text = text};
}

}  // namespace

QCoro::Task<> CaptureController::importAudio(QString mediaPath, std::optional<QString> redoNoteId,
                                             AudioImportOptions options) {
    auto self = shared_from_this();
    const quint64 generation = resetForNewCapture(options.notebookId, options.folderId);
    _finishStartMs = _clock.nowMs();
    _prepMs = 0;
    ImportRun run;
    run.generation = generation;
    // A redo transcribes the note's own recording, whose path may come from another device: only
    // a file in the app's audio folders is read (or uploaded). A new import is the person's pick.
    run.path = redoNoteId ? localAudioPathFor(mediaPath, std::nullopt, appDataDir()).value_or(QString())
                          : resolveKeptAudioPath(mediaPath, appDataDir()).value_or(mediaPath);
    run.redoNoteId = redoNoteId;
    run.isVideo = options.isVideo;

    _viaCloud = !options.forceLocal && useCloud();
    _cloudPreview = false;
    pinModels();
    if (!_viaCloud && !_models->modelsDownloaded()) {
        releaseModels();
        failBeforeNote(capturetexts::downloadModelsFirst);
        co_return;
    }
    _liveTranscribe = !_viaCloud;
    _keepSourceAudio = settings().keepSourceAudio;
    _captureRawAudio = _viaCloud || _keepSourceAudio;
    _dropAudioAfterCloud = _viaCloud && !_keepSourceAudio && !redoNoteId;
    co_await readStartStats(generation);
    if (isStale(generation)) co_return;
    if (!_viaCloud) startModelLoad();

    std::exception_ptr failure;
    try {
        co_await runImport(run, options);
    } catch (...) {
        failure = std::current_exception();
    }
    // The decoded file holds what was said: it never outlives the import, however it ended.
    removeQuietly(std::exchange(run.decodedWav, std::nullopt));
    if (isStale(generation)) {
        co_await settleAbandonedCopy(run);
        co_return;
    }
    if (failure) finishError(wrapFailure(capturetexts::couldNotImportAudio, failure));
}

QCoro::Task<> CaptureController::runImport(ImportRun& run, const AudioImportOptions& options) {
    auto self = shared_from_this();
    run.repository = co_await noteRepository();
    if (isStale(run.generation)) co_return;
    if (run.redoNoteId) {
        co_await takeNoteToRedo(run);
    } else {
        co_await makeImportPlaceholder(run, options);
    }
    if (isStale(run.generation)) co_return;
    if (run.redoNoteId && run.path.isEmpty()) {
        finishError(capturetexts::noAudioToProcess);
        co_return;
    }
    update({.activeNoteId = _noteId});

    if (!run.redoNoteId && (run.isVideo || pathIsUnambiguouslyVideo(run.path))) {
        const std::optional<QString> extracted = co_await extractVideoAudio(run.path, run.generation);
        if (!extracted) co_return;
        run.path = *extracted;
    }
    if (_viaCloud) {
        co_await importViaCloud(run);
        co_return;
    }

    if (!_extractedWavPath) {
        // Probed once, before anything is copied and while the import cannot yet be saved for
        // later: a file that holds no audio is refused as it is.
        run.media = co_await openAudio(run.path);
        if (isStale(run.generation)) co_return;
    }
    setupPipeline();
    update({.stage = CaptureStage::decoding});
    if (!run.redoNoteId) {
        run.keptCopy = co_await copyImportedAudioFile(run.path);
        if (isStale(run.generation)) co_return;
        co_await keepImportedCopy(run);
    }
    const QString wav = co_await decodeImport(run);
    if (isStale(run.generation)) co_return;

    co_await waitForModelLoad();
    if (isStale(run.generation)) co_return;
    if (!_liveTranscribe) {
        finishError(capturetexts::modelsCouldNotLoad);
        co_return;
    }
    _prepMs = _clock.nowMs() - _finishStartMs;
    update({.stage = CaptureStage::transcribing});
    const qint64 feedStarted = _clock.nowMs();
    co_await feedWavFile(wav, run.generation);
    const qint64 feedMs = _clock.nowMs() - feedStarted;
    removeQuietly(wav);
    run.decodedWav.reset();
    if (_extractedWavPath == wav) _extractedWavPath.reset();
    if (isStale(run.generation)) co_return;

    if (run.keptCopy && run.noteId && _pcmBytes >= 1) {
        NoteUpdate duration;
        duration.audioDurationMs = audio::pcmDurationMs(_pcmBytes);
        co_await run.repository->updateNote(*run.noteId, duration);
    }
    co_await shapeAndUpdate(run.repository, run.generation, feedMs);
}

QCoro::Task<> CaptureController::makeImportPlaceholder(ImportRun& run, const AudioImportOptions& options) {
    auto self = shared_from_this();
    QString notebookId;
    if (options.notebookId && !options.notebookId->isEmpty()) {
        notebookId = *options.notebookId;
    } else {
        notebookId = co_await defaultNotebookId();
        if (isStale(run.generation)) co_return;
    }
    const QString id = co_await run.repository->createNote(
        notebookId, _folderId, capturetexts::processingNoteTitle, state().style,
        {paragraph(_viaCloud ? capturetexts::transcribingInCloudBody
                             : capturetexts::transcribingOnDeviceBody)},
        NewNoteOptions{.pending = true});
    if (isStale(run.generation)) {
        // Abandoned while it was made, before anyone could know it: nothing is left behind.
        try {
            const std::shared_ptr<TrashRepository> trash = co_await trashRepository();
            co_await trash->deleteNote(id);
        } catch (...) {
        }
        co_return;
    }
    _noteId = id;
    _createdNote = true;
    run.noteId = id;
}

QCoro::Task<> CaptureController::takeNoteToRedo(ImportRun& run) {
    auto self = shared_from_this();
    _noteId = run.redoNoteId;
    _createdNote = false;
    run.noteId = run.redoNoteId;
    const std::optional<Note> note = co_await run.repository->getNote(*run.redoNoteId);
    if (isStale(run.generation)) co_return;
    if (note) {
        run.knownDurationMs = note->audioDurationMs;
        // No usable path given: the note's own recording, from the app's audio folders only.
        if (run.path.isEmpty())
            run.path =
                localAudioPathFor(note->audioPath, note->audioBackupId, appDataDir()).value_or(QString());
    }
    _retranscribing = note && !note->pending;
    if (!_retranscribing) co_return;
    // A finished note transcribed again keeps its title, and its present form as a version.
    _keptTitle = note->title;
    const std::shared_ptr<VersionRepository> versions = co_await versionRepository();
    co_await versions->snapshotNote(*run.redoNoteId);
}

QCoro::Task<std::optional<QString>> CaptureController::extractVideoAudio(QString path, quint64 generation) {
    auto self = shared_from_this();
    update({.stage = CaptureStage::extracting});
    // One probe serves the question and the decoding.
    const std::shared_ptr<MediaSource> video = co_await openMediaQuietly(path);
    if (isStale(generation)) co_return std::nullopt;
    if (!hasAudioTrack(video)) {
        finishError(capturetexts::videoWithoutSound, capturetexts::videoWithoutSoundTitle);
        co_return std::nullopt;
    }
    QString wavPath;
    QString pcmPath;
    QString aacPath;
    std::exception_ptr failure;
    try {
        const QString folder = privateTempFolder();
        const QString stamp = QString::number(
            freshAudioStamp(folder, _clock, {kWavSuffix, kPcmSuffix, kAacSuffix}, kExtractPrefix));
        const QString base = folder + QLatin1Char('/') + kExtractPrefix + stamp;
        wavPath = base + kWavSuffix;
        pcmPath = base + kPcmSuffix;
        aacPath = base + kAacSuffix;

        co_await decodeToWav(video, wavPath);
        if (isStale(generation)) {
            removeQuietly(wavPath);
            co_return std::nullopt;
        }
        _extractedWavPath = wavPath;
        QCoro::Task<> copying = runOnWorker([wavPath, pcmPath] { copyWavSamples(wavPath, pcmPath); });
        co_await std::move(copying);
        if (isStale(generation)) {
            removeQuietly(pcmPath);
            co_return std::nullopt;
        }
        const std::optional<QString> encoded = co_await AacAudioEncoder::encode(aacPath, pcmPath);
        removeQuietly(pcmPath);
        if (isStale(generation)) {
            removeQuietly(aacPath);
            co_return std::nullopt;
        }
        if (!encoded) {
            // Kept as WAV then, like a recording whose encoding failed.
            removeQuietly(aacPath);
            _extractedAudioPath = wavPath;
            co_return wavPath;
        }
        _extractedAudioPath = *encoded;
        co_return *encoded;
    } catch (...) {
        failure = std::current_exception();
    }
    removeQuietly(pcmPath);
    removeQuietly(aacPath);
    removeQuietly(wavPath);
    if (_extractedWavPath == wavPath) _extractedWavPath.reset();
    if (!isStale(generation))
        finishError(wrapFailure(capturetexts::couldNotReadVideoAudio, failure),
                    capturetexts::importFailedTitle);
    co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> CaptureController::copyImportedAudioFile(QString path) {
    auto self = shared_from_this();
    if (!_captureRawAudio) co_return std::nullopt;
    QString destination;
    try {
        const QString folder = keptAudioDir(appDataDir());
        if (makePrivateFolder(folder)) {
            // Named by the extension rule, so a dot in a folder's name never leads elsewhere.
            const QString suffix = keptCopySuffix(path);
            QStringList suffixes = keptAudioSuffixes();
            if (!suffixes.contains(suffix)) suffixes.append(suffix);
            destination = folder + QLatin1Char('/') +
                          QString::number(freshAudioStamp(folder, _clock, suffixes)) + suffix;
            QCoro::Task<bool> copying =
                runOnWorker([path, destination] { return QFile::copy(path, destination); });
            const bool copied = co_await std::move(copying);
            // A copy keeps the mode of what it was copied from.
            restrictToOwner(destination);
            if (copied) co_return destination;
        }
    } catch (...) {
    }
    // The import goes on without a kept copy.
    removeQuietly(destination);
    co_return std::nullopt;
}

QCoro::Task<> CaptureController::keepImportedCopy(ImportRun& run) {
    auto self = shared_from_this();
    if (!run.keptCopy || !run.noteId) co_return;
    NoteUpdate attach;
    attach.audioPath = run.keptCopy;
    try {
        co_await run.repository->updateNote(*run.noteId, attach);
    } catch (...) {
        // A copy no note names would never be found again.
        removeQuietly(std::exchange(run.keptCopy, std::nullopt));
        throw;
    }
    if (run.noteId == _noteId) _noteHasRecording = true;
    run.copyAttached = true;
}

QCoro::Task<> CaptureController::settleAbandonedCopy(ImportRun& run) {
    auto self = shared_from_this();
    if (!run.keptCopy || run.copyAttached) co_return;
    if (!run.noteId || _discardedGenerations.count(run.generation)) {
        // Only a discard throws away what the import made.
        removeQuietly(std::exchange(run.keptCopy, std::nullopt));
        co_return;
    }
    // Saved for later, or overtaken: the copy becomes the note's recording.
    try {
        co_await keepImportedCopy(run);
    } catch (...) {
    }
}

QCoro::Task<QString> CaptureController::decodeImport(ImportRun& run) {
    auto self = shared_from_this();
    // A video's sound is already decoded.
    if (_extractedWavPath) co_return QString(*_extractedWavPath);
    const QString folder = privateTempFolder();
    const QString path = folder + QLatin1Char('/') + kImportPrefix +
                         QString::number(freshAudioStamp(folder, _clock, {kWavSuffix}, kImportPrefix)) +
                         kWavSuffix;
    run.decodedWav = path;
    // The file is let go once decoded, not held open while the audio is fed.
    co_await decodeToWav(std::exchange(run.media, nullptr), path);
    co_return path;
}

QCoro::Task<> CaptureController::feedWavFile(QString wavPath, quint64 generation) {
    auto self = shared_from_this();
    QFile wav(wavPath);
    if (!wav.open(QIODevice::ReadOnly))
        throw WavFileError(QStringLiteral("Cannot read audio: %1 (%2)").arg(wavPath, wav.errorString()));
    if (!wav.seek(wavDataOffset(wav.read(kWavProbeBytes))))
        throw WavFileError(QStringLiteral("Cannot read audio: %1 (%2)").arg(wavPath, wav.errorString()));
    // A file's levels are no microphone's: the meter stays as it is.
    CaptureLevels fileLevels;
    // One segment at a time, and reading waits for each: no queue, and no more than one segment
    // of the file in memory.
    while (!isStale(generation)) {
        const QByteArray block = wav.read(kFeedBlockBytes);
        if (block.isEmpty()) {
            if (wav.error() != QFileDevice::NoError)
                throw WavFileError(
                    QStringLiteral("Cannot read audio: %1 (%2)").arg(wavPath, wav.errorString()));
            if (std::optional<QByteArray> tail = _live->flush()) {
                QCoro::Task<QString> transcribing = transcribePcm(std::move(*tail));
                const QString text = co_await std::move(transcribing);
                if (!isStale(generation)) onChunkResult(text);
            }
            co_return;
        }
        _pcmBytes += block.size();
        const LiveChunkPath::Outcome outcome = _live->addChunk(block, fileLevels);
        for (const QByteArray& segment : outcome.segments) {
            QCoro::Task<QString> transcribing = transcribePcm(segment);
            const QString text = co_await std::move(transcribing);
            if (isStale(generation)) co_return;
            onChunkResult(text);
        }
    }
}

QCoro::Task<QString> CaptureController::transcribePcm(QByteArray pcm) {
    auto self = shared_from_this();
    const QString path = co_await spillSegment(std::move(pcm));
    QString text;
    std::exception_ptr failure;
    try {
        text = co_await transcribeSegment(path);
    } catch (...) {
        failure = std::current_exception();
    }
    removeQuietly(path);
    if (failure) std::rethrow_exception(failure);
    co_return text;
}

void CaptureController::releaseExtractedTemp() {
    removeQuietly(std::exchange(_extractedAudioPath, std::nullopt));
    removeQuietly(std::exchange(_extractedWavPath, std::nullopt));
}

}  // namespace vellis
