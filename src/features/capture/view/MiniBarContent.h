#pragma once

#include "features/capture/CaptureStage.h"

#include <QRect>
#include <QString>

#include <chrono>
#include <optional>

namespace vellis {

struct CaptureState;

// A duration as a clock: 05:07 below an hour, 1:05:07 from an hour; parts of a second dropped.
QString elapsedClockText(std::chrono::milliseconds elapsed);

// The processing bar's line under "Creating your note…" for the stage.
QString processingStageLabel(CaptureStage stage, std::optional<double> uploadProgress);

// Where the bar lies in a window of the given size: along the bottom, from the reading pane's left
// edge (0 when narrow), above the audio player's bar while it holds a note.
QRect miniBarRect(QSize window, double readingPaneLeft, bool audioPlayerHoldsNote);

// What the recording variant shows; it repaints only when this changes.
struct RecordingBarContent {
    qint64 elapsedSeconds = 0;
    bool paused = false;
    bool operator==(const RecordingBarContent&) const = default;
};
// What the processing variant shows.
struct ProcessingBarContent {
    CaptureStage stage = CaptureStage::extracting;
    std::optional<double> uploadProgress;
    bool operator==(const ProcessingBarContent&) const = default;
};

RecordingBarContent recordingBarContent(const CaptureState& state);
ProcessingBarContent processingBarContent(const CaptureState& state);

}  // namespace vellis
