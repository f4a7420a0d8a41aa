// The audio of a running recording: the live pipeline from chunk to segment to transcript, the
// meter-only stream, early stream errors and the word-by-word reveal of the live transcript.
#include "features/capture/CaptureController.h"

#include "base/framework/AppPaths.h"
#include "base/framework/ProviderContainer.h"
#include "base/framework/RunDetached.h"
#include "base/framework/RunOnWorker.h"
#include "core/pipeline/audio/PendingSourceAudio.h"
#include "core/pipeline/audio/TranscriptStitcher.h"
#include "core/pipeline/audio/TranscriptionQueue.h"
#include "core/pipeline/audio/WavFile.h"
#include "core/pipeline/speech/ModelService.h"
#include "core/pipeline/speech/WhisperService.h"
#include "features/capture/CaptureTexts.h"
#include "features/capture/microphone/MicStartFailure.h"
#include "features/capture/recording/LiveChunkPath.h"
#include "features/capture/recording/PendingRawAudio.h"
#include "features/capture/settings/CaptureSettingsController.h"
#include "platform/audio/AudioFormat.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace vellis {

namespace {

constexpr int kRevealIntervalMs = 200;
const QString kSegmentPrefix = QStringLiteral("vellis_chunk_");
const QString kSegmentSuffix = QStringLiteral(".wav");

void writeSegmentFile(const QString& path, const QByteArray& pcm) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw WavFileError(QStringLiteral("Cannot write %1 (%2)").arg(path, file.errorString()));
    const QByteArray wav = pcm16ToWav(pcm);
    if (file.write(wav) != wav.size() || !file.flush()) {
        const QString reason = file.errorString();
        file.close();
        QFile::remove(path);
        throw WavFileError(QStringLiteral("Cannot write %1 (%2)").arg(path, reason));
    }
}

QCoro::Task<QString> nothingToSpill() {
    throw VellisError(QStringLiteral("The capture has ended"));
    co_return QString();
}

QCoro::Task<QString> nothingToTranscribe() {
    co_return QString();
}

}  // namespace

void CaptureController::setupPipeline() {
    _live = std::make_unique<LiveChunkPath>(settings().segmentSeconds);
    _stitcher = std::make_unique<TranscriptStitcher>();
    _nextSegmentIndex = 0;
    _revealTarget.clear();
    _revealWordsOf.clear();
    _revealWords.clear();
    _revealedWords = 0;
    _lastEmitted.clear();
    _revealTimer.reset();
    _segmentMs.clear();
    _pcmBytes = 0;
    // The queue's steps may outlive the controller: they reach it only while it lives.
    const std::weak_ptr<CaptureController> weakSelf = weak_from_this();
    dropQueue();
    _queue = std::make_unique<TranscriptionQueue>(
        [weakSelf](int, QByteArray pcm) {
            const auto self = weakSelf.lock();
            return self ? self->spillSegment(std::move(pcm)) : nothingToSpill();
        },
        [weakSelf](QString path) {
            const auto self = weakSelf.lock();
            return self ? self->transcribeSegment(std::move(path)) : nothingToTranscribe();
        },
        [weakSelf](int, QString text) {
            if (const auto self = weakSelf.lock()) self->onChunkResult(text);
        });
}

void CaptureController::onAudioChunk(const QByteArray& chunk) {
    if (!_live || !_queue || !_stitcher) return;
    _pcmBytes += chunk.size();
    if (_raw) _raw->write(chunk);
    const LiveChunkPath::Outcome outcome = _live->addChunk(chunk, _levels);
    for (const QByteArray& segment : outcome.segments) _queue->enqueue(_nextSegmentIndex++, segment);
    if (outcome.heardVoice) {
        _lastVoiceAt = state().elapsed;
        if (state().micSilent) update({.micSilent = false});
    }
}

void CaptureController::onMeteredChunk(const QByteArray& chunk) {
    _pcmBytes += chunk.size();
    if (_raw) _raw->write(chunk);
    for (const QByteArray& frame : _levelFramer.addChunk(chunk)) _levels.add(frameRms(frame));
}

void CaptureController::onMicStreamError(const QString& message, quint64 generation) {
    if (isStale(generation) || _micFailed || _pcmBytes != 0) return;
    if (state().stage != CaptureStage::preparing && state().stage != CaptureStage::recording) return;
    // Before any audio the microphone never worked; afterwards the recording keeps what it has.
    _micFailed = true;
    runDetached(failMicStream(message, generation));
}

QCoro::Task<> CaptureController::failMicStream(QString message, quint64 generation) {
    auto self = shared_from_this();
    co_await cancel();
    if (isStale(generation)) co_return;
    if (const std::optional<MicStartFailure> known = classifyMicStartFailure(message)) {
        finishError(known->message, known->title);
    } else {
        finishError(capturetexts::couldNotStartRecording + QLatin1Char('\n') + message);
    }
}

QString CaptureController::privateTempFolder() {
    if (!_privateTempFolder) {
        // Private to this user (0700): segments and decoded imports hold what was said.
        auto folder =
            std::make_unique<QTemporaryDir>(temporaryDir() + QStringLiteral("/vellis-capture-XXXXXX"));
        if (!folder->isValid())
            throw VellisError(
                QStringLiteral("Cannot make a private temporary folder (%1)").arg(folder->errorString()));
        _privateTempFolder = std::move(folder);
    }
    return _privateTempFolder->path();
}

QCoro::Task<QString> CaptureController::spillSegment(QByteArray pcm) {
    auto self = shared_from_this();
    const QString folder = privateTempFolder();
    const QString path = folder + QLatin1Char('/') + kSegmentPrefix +
                         QString::number(freshAudioStamp(folder, _clock, {kSegmentSuffix}, kSegmentPrefix)) +
                         kSegmentSuffix;
    co_await runOnWorker([path, pcm = std::move(pcm)] { writeSegmentFile(path, pcm); });
    co_return path;
}

QCoro::Task<QString> CaptureController::transcribeSegment(QString path) {
    auto self = shared_from_this();
    co_await waitForModelLoad();
    const std::shared_ptr<ModelService> models = _models;
    if (!_liveTranscribe || !models || !models->whisper()) co_return QString();
    const qint64 started = _clock.nowMs();
    QString text;
    std::exception_ptr failure;
    try {
        text = co_await models->whisper()->transcribeWav(path);
    } catch (...) {
        failure = std::current_exception();
    }
    _segmentMs.append(_clock.nowMs() - started);
    if (failure) std::rethrow_exception(failure);
    co_return text;
}

void CaptureController::onChunkResult(const QString& text) {
    if (!_stitcher) return;
    _stitcher->add(text);
    const CaptureStage stage = state().stage;
    if (stage != CaptureStage::recording && stage != CaptureStage::transcribing) return;
    _revealTarget = _stitcher->text();
    ensureRevealTimer();
}

void CaptureController::ensureRevealTimer() {
    if (_revealTimer && _revealTimer->isActive()) return;
    _revealTimer = _timers.periodic(kRevealIntervalMs, [this] { revealTick(); });
}

void CaptureController::revealTick() {
    const CaptureStage stage = state().stage;
    if (stage == CaptureStage::done || stage == CaptureStage::error) {
        _revealTimer.reset();
        return;
    }
    if (_revealWordsOf != _revealTarget) {
        static const QRegularExpression whiteSpace(QStringLiteral("\\s+"),
                                                   QRegularExpression::UseUnicodePropertiesOption);
        _revealWords = _revealTarget.split(whiteSpace, Qt::SkipEmptyParts);
        _revealWordsOf = _revealTarget;
    }
    const int total = int(_revealWords.size());
    if (_revealedWords < total) {
        const int waiting = total - _revealedWords;
        const int step = waiting > 90 ? 3 : waiting > 50 ? 2 : 1;
        _revealedWords = std::min(total, _revealedWords + step);
    }
    if (_revealedWords >= total) _revealTimer.reset();
    const QString shown = _revealWords.mid(0, _revealedWords).join(QLatin1Char(' '));
    if (shown != _lastEmitted) {
        _lastEmitted = shown;
        update({.liveTranscript = shown});
    }
}

void CaptureController::dropQueue() {
    // Dropping the queue deletes the segment files still waiting; a segment being written or
    // transcribed deletes its own file when that step ends.
    _queue.reset();
}

}  // namespace vellis
