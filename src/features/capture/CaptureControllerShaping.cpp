// Shaping the transcript into the note on the device: the streamed draft, the summary, the title,
// the statistics and the final write.
#include "features/capture/CaptureController.h"

#include "base/framework/EnumNames.h"
#include "base/framework/ProviderContainer.h"
#include "core/data/model/CaptureStats.h"
#include "core/data/notes/NoteRepository.h"
#include "core/pipeline/audio/TranscriptStitcher.h"
#include "core/pipeline/shaping/FallbackTitle.h"
#include "core/pipeline/shaping/GemmaService.h"
#include "core/pipeline/speech/ModelService.h"
#include "core/text/MarkdownReader.h"
#include "features/capture/CaptureTexts.h"
#include "features/capture/providers/ModelProviders.h"
#include "features/capture/settings/CaptureSettingEnums.h"
#include "features/capture/settings/CaptureSettingsController.h"
#include "features/capture/settings/PromptSettingsController.h"
#include "features/capture/shaping/MemoryProbe.h"
#include "features/capture/shaping/OnDeviceCaptureStats.h"

#include <QRegularExpression>

namespace vellis {

namespace {

bool hasHeadingLine(const QString& text) {
    static const QRegularExpression heading(QStringLiteral("^\\s*# "), QRegularExpression::MultilineOption);
    return heading.match(text).hasMatch();
}

qint64 summaryChars(const ShapedSummary& summary) {
    qint64 chars = summary.title.size();
    for (const QString& point : summary.points) chars += point.size();
    return chars;
}

}  // namespace

QCoro::Task<> CaptureController::shapeAndUpdate(std::shared_ptr<NoteRepository> repository,
                                                quint64 generation, qint64 tailDrainMs) {
    auto self = shared_from_this();
    if (isStale(generation)) co_return;
    const QString transcript = _stitcher ? _stitcher->text().trimmed() : QString();
    if (transcript.isEmpty()) {
        finishError(capturetexts::noSpeechDetected);
        co_return;
    }
    const std::optional<QString> noteId = _noteId;
    if (noteId && !_retranscribing) {
        // From here on the transcript is safe: should shaping fail, the note can be finished
        // from it without transcribing again. A note transcribed again keeps its content until
        // the end.
        NoteUpdate transcribed;
        transcribed.rawTranscript = transcript;
        transcribed.pending = true;
        transcribed.blocks = QList<NoteBlock>{
            NoteBlock{.type = NoteBlockType::paragraph, .text = capturetexts::shapingUnfinishedBody}};
        co_await repository->updateNote(*noteId, transcribed);
        if (isStale(generation)) co_return;
    }
    // The live transcript is completed at its own pace while the note is shaped.
    _revealTarget = transcript;
    ensureRevealTimer();

    const std::shared_ptr<ModelService> models = _models ? _models : container().read(modelServiceProvider);
    const PromptSettings prompts = container().read(promptSettingsProvider)->state();
    update({.stage = CaptureStage::structuring, .shapedDraft = QString()});
    GemmaService* shaper = models->shaper();
    if (!shaper) throw VellisError(capturetexts::languageModelNotLoaded);

    // Stopped by the explicit stop below, or on any early way out.
    MemoryProbe probe(_timers);
    probe.start();

    const NoteStyle style = state().style;
    QCoro::Task<std::optional<ShapedText>> shaping =
        structureAndSummarize(*shaper, transcript, style, prompts, settings().generateSummaries, generation);
    const std::optional<ShapedText> result = co_await std::move(shaping);
    if (!result) co_return;
    const QString& shaped = result->shaped;
    const ShapedSummary& summary = result->summary;
    probe.stop();
    update({.stage = CaptureStage::saving});

    const ParsedMarkdown parsed = parseMarkdown(shaped, true);
    QString title;
    if (_retranscribing) {
        title = _keptTitle && !_keptTitle->isEmpty() ? *_keptTitle : newNoteTitle;
    } else {
        QCoro::Task<QString> composing =
            composeInitialTitle(*shaper, shaped, parsed.title, parsed.blocks, summary.title, generation);
        title = co_await std::move(composing);
    }
    if (isStale(generation)) co_return;

    const CaptureSettings& current = settings();
    OnDeviceCaptureFigures figures{
        .asrModel = enumName(current.asrModel),
        .formatModel = models->llmLabel(),
        .llmRanOnGpu = models->llmBackend() == LlmBackend::Gpu,
        .segmentTargetSeconds = current.segmentSeconds,
        .pcmBytes = _pcmBytes,
        .segmentMs = _segmentMs,
        .tailDrainMs = tailDrainMs,
        .structureMs = result->structureMs,
        .summarizeMs = result->summarizeMs,
        .transcriptChars = transcript.size(),
        .outputChars = shaped.size() + summaryChars(summary),
        .prepMs = _prepMs,
        .startStats = _startStats,
        .batteryAtStart = _batteryAtStart,
        .batteryLast = _batteryLast,
        .maxBatteryTempC = _maxBatteryTempC,
        .peakMemoryBytes = probe.peakFootprintBytes(),
    };
    figures.endStats = co_await DeviceStats::read();
    if (isStale(generation)) co_return;
    figures.totalMs = _clock.nowMs() - _finishStartMs;

    if (noteId) {
        NoteUpdate finished;
        finished.title = title;
        finished.blocks = parsed.blocks;
        finished.style = style;
        finished.summary = summary.points;
        finished.rawTranscript = transcript;
        finished.captureStats = onDeviceCaptureStats(figures);
        finished.pending = false;
        co_await repository->updateNote(*noteId, finished);
        if (isStale(generation)) co_return;
    }
    finishDone(noteId, title);
}

QCoro::Task<std::optional<ShapedText>> CaptureController::structureAndSummarize(GemmaService& shaper,
                                                                                QString text, NoteStyle style,
                                                                                PromptSettings prompts,
                                                                                bool summarize,
                                                                                quint64 generation) {
    auto self = shared_from_this();
    PartialTextCallback onPartial = [weakSelf = weak_from_this(), generation](const QString& draft) {
        const auto alive = weakSelf.lock();
        if (alive && !alive->isStale(generation)) alive->update({.shapedDraft = draft});
    };
    ShapedText result;
    const qint64 structureStarted = _clock.nowMs();
    QCoro::Task<QString> structuring =
        shaper.structure(text, style, std::move(onPartial), prompts.promptOutline, prompts.promptProse);
    result.shaped = co_await std::move(structuring);
    result.structureMs = _clock.nowMs() - structureStarted;
    if (isStale(generation)) co_return std::nullopt;

    if (summarize) {
        update({.stage = CaptureStage::summarizing});
        const qint64 summaryStarted = _clock.nowMs();
        QCoro::Task<ShapedSummary> summarizing = shaper.summarize(result.shaped, prompts.promptSummary);
        result.summary = co_await std::move(summarizing);
        result.summarizeMs = _clock.nowMs() - summaryStarted;
        if (isStale(generation)) co_return std::nullopt;
    }
    co_return result;
}

QCoro::Task<QString> CaptureController::composeInitialTitle(GemmaService& shaper, QString shaped,
                                                            QString parsedTitle, QList<NoteBlock> blocks,
                                                            QString summaryTitle, quint64 generation) {
    auto self = shared_from_this();
    if (!summaryTitle.isEmpty()) co_return conciseTitle(summaryTitle);
    if (hasHeadingLine(shaped) && !parsedTitle.isEmpty()) co_return conciseTitle(parsedTitle);
    QString answer;
    try {
        QCoro::Task<QString> asking = shaper.titleFor(shaped);
        answer = co_await std::move(asking);
    } catch (...) {
        // The body names the note instead.
        answer.clear();
    }
    if (isStale(generation)) co_return QString();
    if (!answer.isEmpty()) co_return answer;
    co_return conciseTitle(parsedTitle.isEmpty() ? fallbackTitle(blocks) : parsedTitle);
}

}  // namespace vellis
