#include "features/capture/view/StageDisplay.h"

#include "core/data/model/CaptureStats.h"
#include "features/capture/CaptureState.h"
#include "features/capture/CaptureTexts.h"

#include <algorithm>
#include <cmath>

namespace vellis {

namespace t = capturetexts;

QString processingLabel(CaptureStage stage) {
    switch (stage) {
        case CaptureStage::uploading:
            return t::labelUploading;
        case CaptureStage::extracting:
            return t::labelExtracting;
        case CaptureStage::decoding:
            return t::labelDecoding;
        case CaptureStage::transcribing:
            return t::labelTranscribing;
        case CaptureStage::structuring:
            return t::labelShaping;
        case CaptureStage::summarizing:
            return t::labelSummarizing;
        case CaptureStage::saving:
            return t::labelSaving;
        case CaptureStage::done:
            return t::labelSaved;
        case CaptureStage::preparing:
        case CaptureStage::recording:
        case CaptureStage::error:
            break;
    }
    return {};
}

QString stageDescriptor(CaptureStage stage) {
    switch (stage) {
        case CaptureStage::uploading:
            return t::describeUploading;
        case CaptureStage::extracting:
            return t::describeExtracting;
        case CaptureStage::decoding:
            return t::describeDecoding;
        case CaptureStage::structuring:
            return t::describeStructuring;
        case CaptureStage::summarizing:
            return t::describeSummarizing;
        case CaptureStage::saving:
            return t::describeSaving;
        case CaptureStage::transcribing:
        case CaptureStage::done:
        case CaptureStage::preparing:
        case CaptureStage::recording:
        case CaptureStage::error:
            break;
    }
    return processingLabel(stage) + t::ellipsis;
}

QString stageHeader(const CaptureState& state) {
    switch (state.stage) {
        case CaptureStage::recording:
            return state.paused ? t::headerPaused : t::headerRecording;
        case CaptureStage::preparing:
            return state.micConnecting ? t::headerConnecting : t::headerPreparing;
        case CaptureStage::transcribing:
            if (state.cloudPreparing) return t::headerPreProcessing;
            break;
        default:
            break;
    }
    return processingLabel(state.stage).toUpper();
}

CentreChoice centreFor(const CaptureState& s, bool viaCloud) {
    if (s.stage == CaptureStage::uploading) return {CentreDisplay::upload, {}};
    const bool shaping = s.stage == CaptureStage::structuring || s.stage == CaptureStage::summarizing ||
                         s.stage == CaptureStage::saving;
    if (!s.shapedDraft.isEmpty() && shaping) return {CentreDisplay::draft, {}};
    const bool noLiveText = s.liveTranscript.isEmpty() || s.stage == CaptureStage::preparing ||
                            s.stage == CaptureStage::error || s.stage == CaptureStage::done;
    if (!noLiveText) return {CentreDisplay::liveTranscript, {}};
    if (s.stage == CaptureStage::transcribing && viaCloud) {
        const bool streamed = !s.cloudTranscriptChunks.isEmpty() && s.transcribeChunkTotal > 1;
        return {streamed ? CentreDisplay::chunkStream : CentreDisplay::estimate, {}};
    }
    if (s.stage == CaptureStage::recording) return {CentreDisplay::nothing, {}};
    if (s.stage == CaptureStage::preparing) return {CentreDisplay::stageLine, t::linePreparing};
    if (s.stage == CaptureStage::transcribing) return {CentreDisplay::stageLine, t::lineTranscribingRaw};
    return {CentreDisplay::stageLine, stageDescriptor(s.stage)};
}

QString uploadTitle(const CaptureState& state) {
    const std::optional<double> progress = state.uploadProgress();
    if (!progress) return t::uploadTitleUnknown;
    return t::uploadTitlePercent(std::llround(*progress * 100));
}

QString uploadDetail(const CaptureState& state) {
    if (state.uploadTotalBytes < 1) return t::uploadPreparing;
    return CaptureStats::formatBytes(state.uploadedBytes) + t::uploadOf +
           CaptureStats::formatBytes(state.uploadTotalBytes);
}

int chunkPaceMs(qint64 sinceLastChunkMs) {
    return int(std::clamp<qint64>(sinceLastChunkMs, 2000, 12'000));
}

StageControls controlsFor(CaptureStage stage) {
    if (stage == CaptureStage::recording) return StageControls::recording;
    if (stageIsProcessing(stage)) return StageControls::processing;
    return StageControls::none;
}

}  // namespace vellis
