// Shaping a stored note again from its transcript (in another style, afresh, or only its summary),
// on the device with the pinned language model or through the cloud's structuring call.
#include "features/capture/CaptureController.h"

#include "base/framework/ProviderContainer.h"
#include "core/data/model/CaptureStats.h"
#include "core/data/notes/NoteRepository.h"
#include "core/data/notes/VersionRepository.h"
#include "core/pipeline/audio/TranscriptStitcher.h"
#include "core/pipeline/shaping/GemmaService.h"
#include "core/pipeline/shaping/GenerationSource.h"
#include "core/pipeline/shaping/OutputSanitizer.h"
#include "core/pipeline/shaping/ShapingPrompts.h"
#include "core/pipeline/shaping/SummaryParsing.h"
#include "core/pipeline/speech/ModelService.h"
#include "core/sync/SyncApiException.h"
#include "core/sync/cloud/CloudProcessing.h"
#include "core/text/MarkdownReader.h"
#include "features/capture/CaptureFailures.h"
#include "features/capture/CaptureTexts.h"
#include "features/capture/cloud/ComposedTitle.h"
#include "features/capture/recording/LiveChunkPath.h"
#include "features/capture/settings/CaptureSettingsController.h"
#include "features/capture/settings/PromptSettingsController.h"
#include "features/capture/shaping/MemoryProbe.h"

#include <QtDebug>

#include <cmath>

namespace vellis {

namespace {

const QString kCloudBackend = QStringLiteral("Cloud");

QStringList textsOf(const QList<NoteBlock>& blocks) {
    QStringList texts;
    for (const NoteBlock& block : blocks) texts << block.text;
    return texts;
}

QString generationSourceOf(const Note& note, NoteStyle style) {
    std::optional<ShapedRendition> alternate;
    if (note.altGeneration)
        alternate = ShapedRendition{note.altGeneration->style, textsOf(note.altGeneration->blocks)};
    return generationSource(ShapedRendition{note.style, textsOf(note.blocks)}, alternate, style,
                            note.rawTranscript.value_or(QString()));
}

// A transcript of blanks holds nothing to shape.
bool hasTranscript(const Note& note) {
    return note.rawTranscript && !note.rawTranscript->trimmed().isEmpty();
}

// What the style switch replaces is kept beside the note, so switching back costs nothing.
std::optional<AltGeneration> replacedRendition(const Note& note, NoteStyle style) {
    if (note.pending || style == note.style) return std::nullopt;
    return AltGeneration{note.style, note.title, note.blocks, note.summary};
}

// The note shaped again in `style`: a pending note is finished and takes its title from the
// shaping; a finished one keeps its title. The summary is written only with summaries on.
NoteUpdate shapedAgainUpdate(const Note& note, NoteStyle style, const ParsedMarkdown& parsed,
                             const ShapedSummary& summary, bool summaries) {
    NoteUpdate shapedAgain;
    shapedAgain.title = note.pending ? composeTitle(summary.title, parsed.title) : note.title;
    shapedAgain.blocks = parsed.blocks;
    shapedAgain.style = style;
    shapedAgain.summary = summaries ? summary.points : QStringList();
    shapedAgain.altGeneration = replacedRendition(note, style);
    if (note.pending) shapedAgain.pending = false;
    return shapedAgain;
}

qint64 charsOf(const QStringList& lines) {
    qint64 chars = 0;
    for (const QString& line : lines) chars += line.size();
    return chars;
}

std::optional<qint64> wholeNumberIn(const nlohmann::ordered_json& map, const char* key) {
    const auto found = map.find(key);
    if (found == map.end() || !found->is_number()) return std::nullopt;
    const double value = found->get<double>();
    if (!std::isfinite(value)) return std::nullopt;
    return qint64(std::llround(value));
}

std::optional<QString> textIn(const nlohmann::ordered_json& map, const char* key) {
    const auto found = map.find(key);
    if (found == map.end() || !found->is_string()) return std::nullopt;
    return QString::fromStdString(found->get<std::string>());
}

const nlohmann::ordered_json* statsMapOf(const std::optional<CloudProcessingResult>& result) {
    if (!result || !result->stats || !result->stats->is_object()) return nullptr;
    return &*result->stats;
}

}  // namespace

QCoro::Task<> CaptureController::regenerate(QString noteId, RegenerationRequest request) {
    auto self = shared_from_this();
    _backgrounded = false;
    const quint64 generation = _generation.next();
    cancelCloud();
    _noteId = noteId;
    _createdNote = false;  // a failed regeneration never deletes the note
    _noteHasRecording = false;
    _retranscribing = false;
    _keptTitle.reset();
    _deferRequested = false;
    _regeneration = request;
    _cloudOwnedAudio.reset();
    _modelLoad.reset();
    _live.reset();
    dropQueue();
    _stitcher.reset();
    releaseExtractedTemp();
    CaptureState fresh;
    fresh.stage = CaptureStage::structuring;
    fresh.style = request.style;
    fresh.activeNoteId = noteId;
    setState(fresh);

    std::exception_ptr failure;
    try {
        const std::shared_ptr<NoteRepository> repository = co_await noteRepository();
        const std::shared_ptr<VersionRepository> versions = co_await versionRepository();
        if (isStale(generation)) co_return;
        std::optional<Note> note = co_await repository->getNote(noteId);
        if (isStale(generation)) co_return;
        if (!note) {
            finishError(capturetexts::noteNotFound);
            co_return;
        }
        _viaCloud = useCloud();
        if (_viaCloud) {
            co_await regenerateViaCloud(std::move(*note), repository, versions, generation);
        } else {
            co_await regenerateOnDevice(std::move(*note), generation);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure && !isStale(generation)) finishError(wrapFailure(capturetexts::couldNotRegenerate, failure));
}

QCoro::Task<> CaptureController::regenerateOnDevice(Note note, quint64 generation) {
    auto self = shared_from_this();
    const RegenerationRequest request = _regeneration.value_or(RegenerationRequest{});
    pinModels();
    const std::shared_ptr<ModelService> models = _models;
    bool loaded = true;
    try {
        co_await models->ensureLoaded();
    } catch (...) {
        loaded = false;
    }
    if (isStale(generation)) co_return;
    if (!loaded) {
        finishError(capturetexts::modelsCouldNotLoad);
        co_return;
    }
    const PromptSettings prompts = container().read(promptSettingsProvider)->state();
    const std::shared_ptr<NoteRepository> repository = co_await noteRepository();
    const std::shared_ptr<VersionRepository> versions = co_await versionRepository();
    if (isStale(generation)) co_return;
    GemmaService* shaper = models->shaper();
    if (!shaper) throw VellisError(capturetexts::languageModelNotLoaded);

    if (request.summaryOnly) {
        update({.stage = CaptureStage::summarizing});
        const QString markdown = note.markdown();
        const qint64 started = _clock.nowMs();
        QCoro::Task<ShapedSummary> summarizing = shaper->summarize(markdown, prompts.promptSummary);
        const ShapedSummary summary = co_await std::move(summarizing);
        const qint64 summarizeMs = _clock.nowMs() - started;
        if (isStale(generation)) co_return;
        update({.stage = CaptureStage::saving});
        if (request.recordHistory) co_await versions->snapshotNote(note.id);
        if (isStale(generation)) co_return;
        NoteUpdate summarized;
        summarized.summary = summary.points;
        if (note.captureStats)
            summarized.captureStats = note.captureStats->copyWith(
                {.summarizeMs = summarizeMs, .outputChars = markdown.size() + charsOf(summary.points)});
        co_await repository->updateNote(note.id, summarized);
        if (isStale(generation)) co_return;
        finishDone(note.id, note.title);
        co_return;
    }

    if (!hasTranscript(note)) {
        finishError(capturetexts::noTranscriptToRegenerate);
        co_return;
    }
    const bool pending = note.pending;
    const bool summaries = settings().generateSummaries;
    const QString source = generationSourceOf(note, request.style);
    update({.stage = CaptureStage::structuring, .shapedDraft = QString()});
    MemoryProbe probe(_timers);
    probe.start();
    // A pending note gets its title from the summary, so it is written even with summaries off.
    QCoro::Task<std::optional<ShapedText>> shaping =
        structureAndSummarize(*shaper, source, request.style, prompts, summaries || pending, generation);
    const std::optional<ShapedText> result = co_await std::move(shaping);
    if (!result) co_return;
    const QString& shaped = result->shaped;
    const ShapedSummary& summary = result->summary;
    probe.stop();
    update({.stage = CaptureStage::saving});
    const ParsedMarkdown parsed = parseMarkdown(shaped, true);
    NoteUpdate shapedAgain = shapedAgainUpdate(note, request.style, parsed, summary, summaries);
    const QString title = *shapedAgain.title;
    if (note.captureStats) {
        const std::optional<qint64> peak = probe.peakFootprintBytes();
        shapedAgain.captureStats = note.captureStats->copyWith(
            {.formatModel = models->llmLabel(),
             .formatBackend =
                 models->llmBackend() == LlmBackend::Gpu ? QStringLiteral("GPU") : QStringLiteral("CPU"),
             .structureMs = result->structureMs,
             .summarizeMs = result->summarizeMs,
             .outputChars = shaped.size() + summary.title.size() + charsOf(summary.points),
             .peakMemoryBytes = peak && *peak >= 1 ? peak : std::nullopt});
    }
    if (request.recordHistory && !pending) co_await versions->snapshotNote(note.id);
    if (isStale(generation)) co_return;
    co_await repository->updateNote(note.id, shapedAgain);
    if (isStale(generation)) co_return;
    finishDone(note.id, title);
}

QCoro::Task<> CaptureController::regenerateViaCloud(Note note, std::shared_ptr<NoteRepository> repository,
                                                    std::shared_ptr<VersionRepository> versions,
                                                    quint64 generation) {
    auto self = shared_from_this();
    const RegenerationRequest request = _regeneration.value_or(RegenerationRequest{});
    if (!request.summaryOnly && !hasTranscript(note)) {
        finishError(capturetexts::noTranscriptToRegenerate);
        co_return;
    }
    const std::shared_ptr<CloudProcessing> cloud = cloudProcessing();
    const PromptSettings prompts = container().read(promptSettingsProvider)->state();
    auto draft = std::make_shared<QString>();
    auto result = std::make_shared<std::optional<CloudProcessingResult>>();
    const auto token = std::make_shared<ZovCancelToken>();
    _cloudCancel = token;

    CloudStructureArgs args;
    args.cancelToken = token;
    args.onDone = [result](const CloudProcessingResult& done) { *result = done; };
    args.outline = prompts.promptOutline;
    args.prose = prompts.promptProse;
    args.summary = prompts.promptSummary;
    args.style = noteStyleName(request.style);
    args.summaryOnly = request.summaryOnly;
    if (request.summaryOnly) {
        update({.stage = CaptureStage::summarizing});
        args.onToken = [](const QString&) {};
        args.text = note.markdown();
    } else {
        const QString source = generationSourceOf(note, request.style);
        const bool speakers = transcriptHasSpeakers(source);
        qCInfo(lcCaptureCloud).noquote()
            << QStringLiteral("[diarize] cloud regenerate: speakers=%1 style=%2")
                   .arg(speakers ? QStringLiteral("true") : QStringLiteral("false"),
                        noteStyleName(request.style));
        update({.stage = CaptureStage::structuring, .shapedDraft = QString()});
        beginDraftStream();
        if (speakers) {
            args.outline = withSpeakerDirective(args.outline);
            args.prose = withSpeakerDirective(args.prose);
        }
        args.onToken = [weakSelf = weak_from_this(), draft, generation](const QString& piece) {
            draft->append(piece);
            if (const std::shared_ptr<CaptureController> capture = weakSelf.lock())
                capture->feedCloudDraft(*draft, generation);
        };
        args.text = source;
    }

    std::exception_ptr failure;
    try {
        QCoro::Task<> structuring = cloud->processCloudStructure(std::move(args));
        co_await std::move(structuring);
    } catch (...) {
        failure = std::current_exception();
    }
    releaseCloudCancel(token);
    if (failure) {
        try {
            std::rethrow_exception(failure);
        } catch (const SyncApiException& refusal) {
            cloudRegenFallback(generation, refusal);
            co_return;
        } catch (...) {
        }
        if (!isStale(generation)) finishError(wrapFailure(capturetexts::couldNotRegenerate, failure));
        co_return;
    }
    if (!request.summaryOnly) flushDraft(*draft, generation);
    if (isStale(generation)) co_return;
    update({.stage = CaptureStage::saving});
    const nlohmann::ordered_json* stats = statsMapOf(*result);
    const ShapedSummary summary = parseSummary(*result ? (*result)->summary : QString());

    if (request.summaryOnly) {
        if (request.recordHistory) co_await versions->snapshotNote(note.id);
        if (isStale(generation)) co_return;
        NoteUpdate summarized;
        summarized.summary = summary.points;
        if (note.captureStats && stats)
            summarized.captureStats =
                note.captureStats->copyWith({.summarizeMs = wholeNumberIn(*stats, "summarizeMs"),
                                             .outputChars = wholeNumberIn(*stats, "outputChars")});
        co_await repository->updateNote(note.id, summarized);
        if (isStale(generation)) co_return;
        finishDone(note.id, note.title);
        co_return;
    }

    const ParsedMarkdown parsed = parseMarkdown(sanitizeGeneratedText(*draft).trimmed(), true);
    const bool pending = note.pending;
    const bool summaries = settings().generateSummaries;
    NoteUpdate shapedAgain = shapedAgainUpdate(note, request.style, parsed, summary, summaries);
    const QString title = *shapedAgain.title;
    if (note.captureStats && stats)
        shapedAgain.captureStats =
            note.captureStats->copyWith({.formatModel = textIn(*stats, "formatModel"),
                                         .formatBackend = kCloudBackend,
                                         .structureMs = wholeNumberIn(*stats, "structureMs"),
                                         .summarizeMs = wholeNumberIn(*stats, "summarizeMs"),
                                         .outputChars = wholeNumberIn(*stats, "outputChars")});
    if (request.recordHistory && !pending) co_await versions->snapshotNote(note.id);
    if (isStale(generation)) co_return;
    co_await repository->updateNote(note.id, shapedAgain);
    if (isStale(generation)) co_return;
    finishDone(note.id, title);
}

void CaptureController::cloudRegenFallback(quint64 generation, const SyncApiException& failure) {
    if (isStale(generation)) return;
    // The note is left as it was; there is no fall-back to the device.
    finishError(failure.isZovBusy()         ? capturetexts::cloudBusyTryAgain
                : failure.statusCode() == 0 ? capturetexts::cloudOffline
                                            : capturetexts::cloudCouldNotFinish);
}

}  // namespace vellis
