/*
 * Turns the capture state into what the bar at the bottom of the window shows: its clock, its
 * stage line, its place and the values it compares before repainting. The functions keep no state,
 * so the result depends on the arguments alone.
 */
#include "features/capture/view/MiniBarContent.h"

#include "features/capture/CaptureState.h"
#include "features/capture/CaptureTexts.h"
#include "ui/widgets/BottomBars.h"

#include <cmath>

namespace vellis {

namespace {

QString twoDigits(qint64 value) {
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

}  // namespace

// Negative durations read 00:00. Minutes wrap at the hour and hours are not padded: 3,907,000 ms
// is 3907 s, giving 1 hour, 65 % 60 = 5 minutes and 7 seconds.
QString elapsedClockText(std::chrono::milliseconds elapsed) {
    const qint64 seconds = std::max<qint64>(0, elapsed.count() / 1000);
    const qint64 hours = seconds / 3600;
    const QString minutesAndSeconds =
        twoDigits(seconds / 60 % 60) + QLatin1Char(':') + twoDigits(seconds % 60);
    if (hours == 0) return minutesAndSeconds;
    return QString::number(hours) + QLatin1Char(':') + minutesAndSeconds;
}

QString processingStageLabel(CaptureStage stage, std::optional<double> uploadProgress) {
    namespace texts = capturetexts;
    switch (stage) {
        case CaptureStage::extracting:
            return texts::stageExtracting;
        case CaptureStage::uploading:
            if (!uploadProgress) return texts::stageUploading;
            // A share becomes a whole percentage, rounded to nearest: 0.426 reads 43.
            return texts::stageUploadingPercent(std::llround(*uploadProgress * 100));
        case CaptureStage::decoding:
            return texts::stageDecoding;
        case CaptureStage::transcribing:
            return texts::stageTranscribing;
        case CaptureStage::structuring:
            return texts::stageShaping;
        case CaptureStage::summarizing:
            return texts::stageSummarizing;
        case CaptureStage::saving:
            return texts::stageSaving;
        // These share the general text below. Naming them instead of using a default lets a
        // compiler warn when a stage is added.
        case CaptureStage::preparing:
        case CaptureStage::recording:
        case CaptureStage::done:
        case CaptureStage::error:
            break;
    }
    return texts::stageWorking;
}

QRect miniBarRect(QSize window, double readingPaneLeft, bool audioPlayerHoldsNote) {
    const int left = int(std::lround(readingPaneLeft));
    const int bottom = window.height() - (audioPlayerHoldsNote ? kBottomBarHeight : 0);
    // In a window 1000 wide with the pane at 280 the bar is 720 wide. A window narrower than the
    // pane's left edge gives width 0, never a negative one.
    return QRect(left, bottom - kBottomBarHeight, std::max(0, window.width() - left), kBottomBarHeight);
}

RecordingBarContent recordingBarContent(const CaptureState& state) {
    // Cut to whole thousands, so counts of 5200 and 5900 compare equal and cause no repaint.
    return {qint64(state.elapsed.count() / 1000), state.paused};
}

ProcessingBarContent processingBarContent(const CaptureState& state) {
    return {state.stage, state.uploadProgress()};
}

}  // namespace vellis
