#pragma once

#include "features/capture/CaptureStage.h"

#include <QString>

namespace vellis {

struct CaptureState;

// The word for a stage ("Shaping"); empty for preparing, recording and error.
QString processingLabel(CaptureStage stage);
// The line the centre shows for a stage without anything else to show ("Structuring your note…").
QString stageDescriptor(CaptureStage stage);
// The stage words above the orb, in upper case.
QString stageHeader(const CaptureState& state);

// What the centre of the capture view shows: the first rule that applies.
enum class CentreDisplay { nothing, upload, draft, chunkStream, estimate, stageLine, liveTranscript };
struct CentreChoice {
    CentreDisplay display = CentreDisplay::nothing;
    QString stageLine;  // for CentreDisplay::stageLine
    bool operator==(const CentreChoice&) const = default;
};
CentreChoice centreFor(const CaptureState& state, bool viaCloud);

// The upload display's title and the line under its bar.
QString uploadTitle(const CaptureState& state);
QString uploadDetail(const CaptureState& state);

// The pace of the newest cloud chunk's reveal: the time since the previous chunk, 2 to 12 s.
inline constexpr int firstChunkPaceMs = 5000;
int chunkPaceMs(qint64 sinceLastChunkMs);

// The controls under the centre.
enum class StageControls { none, recording, processing };
StageControls controlsFor(CaptureStage stage);

}  // namespace vellis
