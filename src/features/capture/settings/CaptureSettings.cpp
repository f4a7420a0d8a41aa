#include "features/capture/settings/CaptureSettings.h"

#include "features/capture/ReplaceIfGiven.h"

#include <algorithm>

namespace vellis {

CaptureSettings CaptureSettings::initial() {
    CaptureSettings settings;
    settings.gemmaBackend = GemmaBackend::cpu;
    return settings;
}

int CaptureSettings::clampSegmentSeconds(int seconds) {
    return std::clamp(seconds, minSegmentSeconds, maxSegmentSeconds);
}

int CaptureSettings::clampMaxRecordingSeconds(int seconds) {
    return std::clamp(seconds, minRecordingLimitSeconds, maxRecordingLimitSeconds);
}

CaptureSettings CaptureSettings::copyWith(const CaptureSettingsUpdate& update) const {
    CaptureSettings next = *this;
    replaceIfGiven(next.asrModel, update.asrModel);
    replaceIfGiven(next.gemmaBackend, update.gemmaBackend);
    replaceIfGiven(next.segmentSeconds, update.segmentSeconds);
    replaceIfGiven(next.maxRecordingSeconds, update.maxRecordingSeconds);
    replaceIfGiven(next.defaultStyle, update.defaultStyle);
    replaceIfGiven(next.streamingPreview, update.streamingPreview);
    replaceIfGiven(next.keepSourceAudio, update.keepSourceAudio);
    replaceIfGiven(next.cloudProcessingEnabled, update.cloudProcessingEnabled);
    replaceIfGiven(next.cloudAsrMode, update.cloudAsrMode);
    replaceIfGiven(next.detectSpeakers, update.detectSpeakers);
    replaceIfGiven(next.generateSummaries, update.generateSummaries);
    replaceIfGiven(next.keepScreenOnWhileProcessing, update.keepScreenOnWhileProcessing);
    replaceIfGiven(next.audioBackupOverCellular, update.audioBackupOverCellular);
    replaceIfGiven(next.micDeviceId, update.micDeviceId);
    replaceIfGiven(next.micDeviceLabel, update.micDeviceLabel);
    replaceIfGiven(next.selectedLlm, update.selectedLlm);
    if (update.clearMicDevice) {
        next.micDeviceId.reset();
        next.micDeviceLabel.reset();
    }
    if (update.clearSelectedLlm) next.selectedLlm.reset();
    return next;
}

}  // namespace vellis
