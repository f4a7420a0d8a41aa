// The cloud road: the choice, the hand-over of a stopped recording, the upload with its streamed
// transcript and time estimate, structuring with its streamed draft, the fall-backs that keep the
// note pending, and the cancel token of the request that runs.
#include "features/capture/CaptureController.h"

#include "base/framework/AppPaths.h"
#include "base/framework/EnumNames.h"
#include "base/framework/PreferencesStoreProvider.h"
#include "base/framework/ProviderContainer.h"
#include "base/framework/RunDetached.h"
#include "core/data/model/CaptureStats.h"
#include "core/data/model/DataFormatError.h"
#include "core/data/notes/NoteRepository.h"
#include "core/pipeline/audio/AudioTexts.h"
#include "core/pipeline/audio/PendingSourceAudio.h"
#include "core/pipeline/shaping/OutputSanitizer.h"
#include "core/pipeline/shaping/ShapingPrompts.h"
#include "core/pipeline/shaping/SummaryParsing.h"
#include "core/sync/SyncApiException.h"
#include "core/sync/cloud/CloudProcessing.h"
#include "core/text/MarkdownReader.h"
#include "features/account/providers/AccountProviders.h"
#include "features/capture/CaptureFailures.h"
#include "features/capture/CaptureTexts.h"
#include "features/capture/CloudConsent.h"
#include "features/capture/bridges/ProcessingService.h"
#include "features/capture/cloud/CloudFigures.h"
#include "features/capture/cloud/ComposedTitle.h"
#include "features/capture/notifications/CaptureNotifications.h"
#include "features/capture/providers/CloudProcessingProvider.h"
#include "features/capture/settings/CaptureSettingEnums.h"
#include "features/capture/settings/CaptureSettingsController.h"
#include "features/capture/settings/PromptSettingsController.h"

#include <QFileInfo>
#include <QtDebug>

namespace vellis {

namespace {

// The estimate shows only while the service prepares; it never holds up the upload.
constexpr int kEstimateLimitMs = 3'000;
constexpr qint64 kDraftIntervalMs = 90;
const QString kFallbackEvent = QStringLiteral("capture.cloud-fallback");

NoteBlock paragraph(const QString& text) {
    return NoteBlock{.type = NoteBlockType::paragraph, .text = text};
}

// What one transcription run gathers; shared with its callbacks and its estimate.
struct TranscribeRun {
    CloudEstimates estimates;
    bool estimatesSettled = false;  // the estimate arrived, or its time ran out
    QString transcript;
    std::optional<CloudProcessingResult> result;
    bool uploadTiming = true;
    qint64 uploadStartedMs = 0;
    qint64 uploadBytes = 0;
    qint64 uploadMs = 0;
    QString previousChunk;
    QStringList chunks;
};

std::optional<SyncApiException> serviceRefusal(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const SyncApiException& refusal) {
        return refusal;
    } catch (...) {
    }
    return std::nullopt;
}

QCoro::Task<> fetchEstimates(std::shared_ptr<CloudProcessing> cloud, QString path, bool accuracy,
                             std::shared_ptr<TranscribeRun> run, std::weak_ptr<CaptureController> capture,
                             quint64 generation) {
    CloudEstimates estimates;
    try {
        const qint64 bytes = QFileInfo(path).size();
        if (bytes >= 1) {
            const ZovEstimate model = co_await cloud->zovEstimate();
            estimates.asrMs = cloudEstimateMs(accuracy ? model.accuracy : model.speed, bytes);
            estimates.prepMs = cloudEstimateMs(model.prep, bytes);
        }
    } catch (...) {
        estimates = {};
    }
    const std::shared_ptr<CaptureController> alive = capture.lock();
    if (run->estimatesSettled || !alive || alive->generation() != generation) co_return;
    run->estimates = estimates;
    run->estimatesSettled = true;
}

QCoro::Task<> showFailed(std::shared_ptr<CaptureNotifications> notifications) {
    co_await notifications->showFailed();
}

// Both statistics maps in one, the finished event's entries replacing the transcription's; none
// when neither holds anything. A value that is not an object is the service's format fault.
std::optional<nlohmann::ordered_json> mergedStats(const std::optional<nlohmann::ordered_json>& first,
                                                  const std::optional<nlohmann::ordered_json>& second) {
    nlohmann::ordered_json merged = nlohmann::ordered_json::object();
    for (const std::optional<nlohmann::ordered_json>* part : {&first, &second}) {
        if (!*part || (*part)->is_null()) continue;
        if (!(*part)->is_object()) throw DataFormatError("cloud statistics are not an object");
        for (const auto& [key, value] : (*part)->items()) merged[key] = value;
    }
    if (merged.empty()) return std::nullopt;
    return merged;
}

}  // namespace

bool CaptureController::useCloud() const {
    if (container().read(accountControllerProvider)->state().status != AccountStatus::signedIn) return false;
    if (!settings().cloudProcessingEnabled) return false;
    return cloudConsented(*container().read(preferencesStoreProvider));
}

std::shared_ptr<CloudProcessing> CaptureController::cloudProcessing() const {
    return container().read(cloudProcessingProvider);
}

QCoro::Task<> CaptureController::stopForCloud(StopRun& run) {
    auto self = shared_from_this();
    // A live preview on the device is abandoned: the cloud transcribes the whole recording.
    _revealTimer.reset();
    dropQueue();
    update({.stage = CaptureStage::uploading, .shapedDraft = QString()});
    co_await finalizeInto(run);
    if (isStale(run.generation)) {
        // Only a discard throws the recording away; saved for later, it stays on the note.
        co_await settleAbandoned(run);
        co_return;
    }
    if (!run.kept || !run.kept->path) {
        finishError(capturetexts::couldNotCaptureAudio);
        co_return;
    }
    const QString path = *run.kept->path;
    const std::optional<qint64> durationMs = run.kept->durationMs;
    _cloudOwnedAudio = path;
    co_await keepRecordingOnNote(run);
    if (isStale(run.generation)) co_return;
    co_await cloudProcess(durationMs, path, run.repository, run.generation);
}

QCoro::Task<> CaptureController::cloudProcess(std::optional<qint64> durationMs, QString path,
                                              std::shared_ptr<NoteRepository> repository,
                                              quint64 generation) {
    auto self = shared_from_this();
    const std::shared_ptr<CloudProcessing> cloud = cloudProcessing();
    const CaptureSettings current = settings();
    const std::optional<QString> noteId = _noteId;
    update({.stage = CaptureStage::uploading,
            .shapedDraft = QString(),
            .uploadedBytes = 0,
            .uploadTotalBytes = 0,
            .transcribeEstimateMs = 0,
            .prepEstimateMs = 0,
            .cloudPreparing = false});

    // Speaker detection needs the speed mode.
    const bool accuracy = !current.detectSpeakers && current.cloudAsrMode == CloudAsrMode::accuracy;
    auto run = std::make_shared<TranscribeRun>();
    std::unique_ptr<Timer> estimateLimit =
        _timers.singleShot(kEstimateLimitMs, [run] { run->estimatesSettled = true; });
    runDetached(fetchEstimates(cloud, path, accuracy, run, weak_from_this(), generation), _log);

    run->uploadStartedMs = _clock.nowMs();
    const auto token = std::make_shared<ZovCancelToken>();
    _cloudCancel = token;

    const std::weak_ptr<CaptureController> weakSelf = weak_from_this();
    const auto ownRun = [weakSelf, generation]() -> std::shared_ptr<CaptureController> {
        std::shared_ptr<CaptureController> alive = weakSelf.lock();
        return alive && !alive->isStale(generation) ? alive : nullptr;
    };
    CloudTranscribeArgs args;
    args.audioPath = path;
    args.cancelToken = token;
    args.diarize = current.detectSpeakers;
    args.durationMs = int(durationMs.value_or(0));
    args.mode = enumName(accuracy ? CloudAsrMode::accuracy : CloudAsrMode::speed);
    args.onUploadProgress = [ownRun, run](qint64 sent, qint64 total) {
        const std::shared_ptr<CaptureController> capture = ownRun();
        if (!capture) return;
        capture->update({.uploadedBytes = sent, .uploadTotalBytes = total});
        if (!run->uploadTiming || total <= 0 || sent < total) return;
        // The whole file is up: the service prepares it, and the estimates show meanwhile.
        run->uploadTiming = false;
        const qint64 now = capture->_clock.nowMs();
        run->uploadMs = now - run->uploadStartedMs;
        run->uploadBytes = total;
        capture->_prepMs = now - capture->_finishStartMs;
        capture->update({.stage = CaptureStage::transcribing,
                         .transcribeEstimateMs = run->estimates.asrMs,
                         .prepEstimateMs = run->estimates.prepMs,
                         .cloudPreparing = true,
                         .cloudTranscriptChunks = QStringList(),
                         .transcribeChunkIndex = 0,
                         .transcribeChunkTotal = 0});
    };
    args.onStatus = [ownRun](const QString& stage) {
        const std::shared_ptr<CaptureController> capture = ownRun();
        if (capture && stage == QLatin1String("transcribing")) capture->update({.cloudPreparing = false});
    };
    args.onTranscriptChunk = [ownRun, run](int index, int total, const QString& text) {
        const std::shared_ptr<CaptureController> capture = ownRun();
        if (!capture) return;
        const QString fresh = cloudSegmentDelta(run->previousChunk, text);
        run->previousChunk = text;
        if (!fresh.isEmpty()) run->chunks.append(fresh);
        capture->update({.cloudTranscriptChunks = run->chunks,
                         .transcribeChunkIndex = index + 1,
                         .transcribeChunkTotal = total});
    };
    args.onTranscript = [run](const QString& text) { run->transcript = text; };
    args.onDone = [run](const CloudProcessingResult& result) { run->result = result; };

    std::exception_ptr failure;
    try {
        QCoro::Task<> transcribing = cloud->processCloudTranscribe(std::move(args));
        co_await std::move(transcribing);
    } catch (...) {
        failure = std::current_exception();
    }
    releaseCloudCancel(token);
    // An estimate that comes later has nothing left to show.
    run->estimatesSettled = true;
    estimateLimit.reset();
    if (isStale(generation)) co_return;
    if (failure) {
        logCloudFailure("transcribe", failure);
        if (const std::optional<SyncApiException> refusal = serviceRefusal(failure)) {
            co_await cloudFallback(repository, generation, *refusal);
        } else {
            finishError(wrapFailure(capturetexts::cloudProcessingFailed, failure));
        }
        co_return;
    }

    if (run->uploadTiming) {
        // No progress event saw the end of the upload: it is measured to the end of the stream.
        run->uploadTiming = false;
        const qint64 now = _clock.nowMs();
        run->uploadMs = now - run->uploadStartedMs;
        run->uploadBytes = state().uploadTotalBytes;
        if (_prepMs == 0) _prepMs = now - _finishStartMs;
    }
    const QString transcript = run->transcript;
    if (transcript.trimmed().isEmpty()) {
        finishError(capturetexts::noSpeechDetected);
        co_return;
    }
    const std::optional<nlohmann::ordered_json> stats =
        run->result ? run->result->stats : std::optional<nlohmann::ordered_json>();
    if (!_retranscribing && noteId) {
        // From here on the transcript is safe: should structuring fail, the note is finished
        // from it without another upload.
        NoteUpdate transcribed;
        transcribed.rawTranscript = transcript;
        transcribed.pending = true;
        if (durationMs.value_or(0) < 1) transcribed.audioDurationMs = serverAudioDurationMs(stats);
        co_await repository->updateNote(*noteId, transcribed);
        if (isStale(generation)) co_return;
    }
    co_await structureViaCloud(stats, noteId.value_or(QString()), repository, generation, transcript,
                               run->uploadBytes, run->uploadMs);
}

QCoro::Task<> CaptureController::structureViaCloud(std::optional<nlohmann::ordered_json> transcribeStats,
                                                   QString noteId, std::shared_ptr<NoteRepository> repository,
                                                   quint64 generation, QString transcript, qint64 uploadBytes,
                                                   qint64 uploadMs) {
    auto self = shared_from_this();
    update({.stage = CaptureStage::structuring, .shapedDraft = QString()});
    const NoteStyle style = state().style;
    const bool speakers = transcriptHasSpeakers(transcript);
    qCInfo(lcCaptureCloud).noquote() << QStringLiteral("[diarize] cloud structure: speakers=%1 style=%2")
                                            .arg(speakers ? QStringLiteral("true") : QStringLiteral("false"),
                                                 noteStyleName(style));

    auto draft = std::make_shared<QString>();
    auto result = std::make_shared<std::optional<CloudProcessingResult>>();
    const auto token = std::make_shared<ZovCancelToken>();
    _cloudCancel = token;
    beginDraftStream();
    const PromptSettings prompts = container().read(promptSettingsProvider)->state();

    CloudStructureArgs args;
    args.cancelToken = token;
    args.onDone = [result](const CloudProcessingResult& done) { *result = done; };
    args.onToken = [weakSelf = weak_from_this(), draft, generation](const QString& piece) {
        draft->append(piece);
        if (const std::shared_ptr<CaptureController> capture = weakSelf.lock())
            capture->feedCloudDraft(*draft, generation);
    };
    // The speaker directive shapes the body only, never the summary.
    args.outline = speakers ? withSpeakerDirective(prompts.promptOutline) : prompts.promptOutline;
    args.prose = speakers ? withSpeakerDirective(prompts.promptProse) : prompts.promptProse;
    args.summary = prompts.promptSummary;
    args.style = noteStyleName(style);
    args.summaryOnly = false;
    args.text = transcript;

    std::exception_ptr failure;
    try {
        QCoro::Task<> structuring = cloudProcessing()->processCloudStructure(std::move(args));
        co_await std::move(structuring);
    } catch (...) {
        failure = std::current_exception();
    }
    releaseCloudCancel(token);
    if (isStale(generation)) co_return;
    if (failure) {
        logCloudFailure("structure", failure);
        if (serviceRefusal(failure)) {
            co_await cloudShapeFallback(repository, generation);
        } else {
            finishError(wrapFailure(capturetexts::cloudProcessingFailed, failure));
        }
        co_return;
    }
    flushDraft(*draft, generation);
    update({.stage = CaptureStage::saving});

    const ParsedMarkdown parsed = parseMarkdown(sanitizeGeneratedText(*draft).trimmed(), true);
    const ShapedSummary summary = parseSummary(*result ? (*result)->summary : QString());
    const QString title =
        _retranscribing && _keptTitle ? *_keptTitle : composeTitle(summary.title, parsed.title);
    const std::optional<nlohmann::ordered_json> stats =
        mergedStats(transcribeStats, *result ? (*result)->stats : std::nullopt);
    const std::optional<CaptureStats> statistics =
        CaptureStats::fromCloud(stats, _prepMs, _clock.nowMs() - _finishStartMs, uploadBytes, uploadMs);

    NoteUpdate finished;
    finished.title = title;
    finished.blocks = parsed.blocks;
    finished.style = style;
    finished.summary = settings().generateSummaries ? summary.points : QStringList();
    finished.rawTranscript = transcript;
    finished.captureStats = statistics;
    finished.pending = false;
    co_await repository->updateNote(noteId, finished);
    if (isStale(generation)) co_return;
    if (_dropAudioAfterCloud) co_await dropAudioAfterCloud(*repository, noteId);
    if (isStale(generation)) co_return;
    finishDone(noteId, title);
}

QCoro::Task<> CaptureController::dropAudioAfterCloud(NoteRepository& repository, const QString& noteId) {
    auto self = shared_from_this();
    co_await repository.deleteNoteAudio(noteId);
    // Only the copy this capture made: the person's own file, uploaded when copying failed, stays.
    const std::optional<QString> owned = std::exchange(_cloudOwnedAudio, std::nullopt);
    if (owned && isKeptAudioPath(*owned, appDataDir())) co_await deleteFileQuietly(owned);
}

QCoro::Task<> CaptureController::cloudFallback(std::shared_ptr<NoteRepository> repository, quint64 generation,
                                               const SyncApiException& failure) {
    auto self = shared_from_this();
    if (isStale(generation)) co_return;
    const bool offline = failure.statusCode() == 0;
    if (_retranscribing) {
        // The finished note keeps its state; its version was stored before.
        finishError(failure.isZovBusy() ? capturetexts::cloudBusyTryAgain
                    : offline           ? capturetexts::cloudOffline
                                        : capturetexts::cloudNoteUnchanged);
        co_return;
    }
    const std::optional<QString> noteId = _noteId;
    if (failure.isZovBusy()) {
        const bool global = failure.isZovBusyGlobal();
        if (noteId) {
            NoteUpdate busy;
            busy.title = audio_texts::voiceNoteTitle();
            busy.pending = true;
            busy.blocks = QList<NoteBlock>{paragraph(capturetexts::cloudBusyPendingBody)};
            co_await repository->updateNote(*noteId, busy);
            if (isStale(generation)) co_return;
        }
        signalCloudBusy(global);
        co_return;
    }
    const QString sentence = offline ? capturetexts::cloudOffline : capturetexts::cloudCouldNotFinish;
    if (noteId) {
        NoteUpdate saved;
        saved.title = audio_texts::voiceNoteTitle();
        saved.pending = true;
        saved.blocks = QList<NoteBlock>{paragraph(capturetexts::cloudFailedPendingBody(sentence))};
        co_await repository->updateNote(*noteId, saved);
        if (isStale(generation)) co_return;
    }
    finishDone(noteId, audio_texts::voiceNoteTitle());
}

void CaptureController::signalCloudBusy(bool global) {
    endWithRefusal({.error = global ? capturetexts::cloudAtCapacity : capturetexts::cloudBusyForAccount,
                    .cloudBusy = true,
                    .cloudBusyGlobal = global});
}

void CaptureController::endWithRefusal(CaptureStateUpdate refusal) {
    refusal.stage = CaptureStage::error;
    refusal.clearActiveNote = true;
    update(refusal);
    if (_backgrounded && _container) {
        runDetached(ProcessingService::stop(), _log);
        runDetached(showFailed(_container->read(captureNotificationsProvider)), _log);
    }
}

QCoro::Task<> CaptureController::cloudShapeFallback(std::shared_ptr<NoteRepository> repository,
                                                    quint64 generation) {
    auto self = shared_from_this();
    if (isStale(generation)) co_return;
    if (_retranscribing) {
        finishError(capturetexts::cloudNoteUnchanged);
        co_return;
    }
    const std::optional<QString> noteId = _noteId;
    if (noteId) {
        // Its transcript is stored: finishing it needs no new upload.
        NoteUpdate unshaped;
        unshaped.pending = true;
        unshaped.blocks = QList<NoteBlock>{paragraph(capturetexts::shapingUnfinishedBody)};
        co_await repository->updateNote(*noteId, unshaped);
        if (isStale(generation)) co_return;
    }
    finishDone(noteId, capturetexts::processingNoteTitle);
}

void CaptureController::logCloudFailure(const char* step, const std::exception_ptr& failure) {
    const QString path = QStringLiteral("/zov/") + QLatin1String(step);
    try {
        std::rethrow_exception(failure);
    } catch (const SyncApiException& refusal) {
        qCInfo(lcCaptureCloud).noquote()
            << QStringLiteral("[cloud] %1 failed: %2 — %3")
                   .arg(path, QString::number(refusal.statusCode()), refusal.error());
        _log.log(kFallbackEvent, QLatin1String(step) + QLatin1Char(' ') +
                                     QString::number(refusal.statusCode()) + QLatin1Char(' ') +
                                     refusal.error());
    } catch (const std::exception& error) {
        qCInfo(lcCaptureCloud).noquote()
            << QStringLiteral("[cloud] %1 threw: %2").arg(path, QString::fromUtf8(error.what()));
        _log.log(kFallbackEvent, QLatin1String(step) + QLatin1Char(' ') + errorTypeName(error));
    } catch (...) {
        qCInfo(lcCaptureCloud).noquote() << QStringLiteral("[cloud] %1 threw: unknown").arg(path);
        _log.log(kFallbackEvent, QLatin1String(step) + QStringLiteral(" unknown"));
    }
}

void CaptureController::beginDraftStream() {
    _draftStartMs = _clock.nowMs();
    _lastDraftMs = -1000;
}

void CaptureController::feedCloudDraft(const QString& draft, quint64 generation) {
    if (isStale(generation)) return;
    const qint64 elapsed = _clock.nowMs() - _draftStartMs;
    if (elapsed - _lastDraftMs < kDraftIntervalMs) return;
    _lastDraftMs = elapsed;
    update({.shapedDraft = draft});
}

void CaptureController::flushDraft(const QString& draft, quint64 generation) {
    if (!isStale(generation)) update({.shapedDraft = draft});
}

void CaptureController::cancelCloud() {
    // The request fails once its connection closes; its failure is dropped as stale.
    if (const std::shared_ptr<ZovCancelToken> token = std::exchange(_cloudCancel, nullptr)) token->cancel();
}

void CaptureController::releaseCloudCancel(const std::shared_ptr<ZovCancelToken>& token) {
    if (_cloudCancel == token) _cloudCancel.reset();
}

}  // namespace vellis
