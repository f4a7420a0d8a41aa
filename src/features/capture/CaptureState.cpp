#include "features/capture/CaptureState.h"

#include "features/capture/ReplaceIfGiven.h"

#include <algorithm>

namespace vellis {

CaptureState CaptureState::copyWith(const CaptureStateUpdate& update) const {
    CaptureState next = *this;
    replaceIfGiven(next.stage, update.stage);
    replaceIfGiven(next.liveTranscript, update.liveTranscript);
    replaceIfGiven(next.shapedDraft, update.shapedDraft);
    replaceIfGiven(next.elapsed, update.elapsed);
    replaceIfGiven(next.style, update.style);
    replaceIfGiven(next.uploadedBytes, update.uploadedBytes);
    replaceIfGiven(next.uploadTotalBytes, update.uploadTotalBytes);
    replaceIfGiven(next.transcribeEstimateMs, update.transcribeEstimateMs);
    replaceIfGiven(next.prepEstimateMs, update.prepEstimateMs);
    replaceIfGiven(next.cloudPreparing, update.cloudPreparing);
    replaceIfGiven(next.cloudTranscriptChunks, update.cloudTranscriptChunks);
    replaceIfGiven(next.transcribeChunkIndex, update.transcribeChunkIndex);
    replaceIfGiven(next.transcribeChunkTotal, update.transcribeChunkTotal);
    replaceIfGiven(next.paused, update.paused);
    replaceIfGiven(next.savedNoteId, update.savedNoteId);
    replaceIfGiven(next.error, update.error);
    replaceIfGiven(next.errorTitle, update.errorTitle);
    replaceIfGiven(next.cloudBusy, update.cloudBusy);
    replaceIfGiven(next.cloudBusyGlobal, update.cloudBusyGlobal);
    replaceIfGiven(next.importTooLong, update.importTooLong);
    replaceIfGiven(next.importTooLarge, update.importTooLarge);
    replaceIfGiven(next.activeNoteId, update.activeNoteId);
    replaceIfGiven(next.micConnecting, update.micConnecting);
    replaceIfGiven(next.activeMicLabel, update.activeMicLabel);
    replaceIfGiven(next.micNotice, update.micNotice);
    replaceIfGiven(next.micSilent, update.micSilent);
    if (update.clearActiveNote) next.activeNoteId.reset();
    return next;
}

std::optional<double> CaptureState::uploadProgress() const {
    if (uploadTotalBytes < 1) return std::nullopt;
    return std::clamp(static_cast<double>(uploadedBytes) / static_cast<double>(uploadTotalBytes), 0.0, 1.0);
}

}  // namespace vellis
