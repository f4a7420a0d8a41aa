#pragma once

#include "base/framework/PreferenceTable.h"
#include "core/data/model/NoteStyle.h"
#include "core/pipeline/models/LlmModel.h"
#include "features/capture/settings/CaptureSettingEnums.h"

#include <QString>

#include <optional>

namespace vellis {

// The fields a copy replaces; a field left out keeps its value. clearMicDevice removes both the
// device and its label, clearSelectedLlm the chosen model; each wins over values given beside it.
// The speech back end, its GPU and the microphone preference are never set here: they are always
// copied.
struct CaptureSettingsUpdate {
    std::optional<AsrModel> asrModel;
    std::optional<GemmaBackend> gemmaBackend;
    std::optional<int> segmentSeconds;
    std::optional<int> maxRecordingSeconds;
    std::optional<NoteStyle> defaultStyle;
    std::optional<bool> streamingPreview;
    std::optional<bool> keepSourceAudio;
    std::optional<bool> cloudProcessingEnabled;
    std::optional<CloudAsrMode> cloudAsrMode;
    std::optional<bool> detectSpeakers;
    std::optional<bool> generateSummaries;
    std::optional<bool> keepScreenOnWhileProcessing;
    std::optional<bool> audioBackupOverCellular;
    std::optional<QString> micDeviceId;
    std::optional<QString> micDeviceLabel;
    std::optional<LlmModel> selectedLlm;
    bool clearMicDevice = false;
    bool clearSelectedLlm = false;
};

// How captures are made and processed; each field is stored under its row of the preference table.
// A default-constructed value holds what a missing stored value reads as (the rows' fallbacks);
// initial() is the value before anything was read.
struct CaptureSettings {
    static constexpr int minSegmentSeconds = int(prefs::captureSegmentSeconds.range->minimum);
    static constexpr int maxSegmentSeconds = int(prefs::captureSegmentSeconds.range->maximum);
    static constexpr int minRecordingLimitSeconds = int(prefs::captureMaxRecordingSeconds.range->minimum);
    static constexpr int maxRecordingLimitSeconds = int(prefs::captureMaxRecordingSeconds.range->maximum);

    AsrModel asrModel = AsrModel::base;
    GemmaBackend gemmaBackend = GemmaBackend::gpu;  // ignored by the CPU-only E4B model
    AsrBackend asrBackend = AsrBackend::cpu;
    std::optional<int> asrGpuDevice;
    int segmentSeconds = 20;  // the segmenter cuts at most 8 s later
    int maxRecordingSeconds = 7200;
    NoteStyle defaultStyle = NoteStyle::outline;
    bool streamingPreview = true;  // transcribe on the device while a cloud recording runs
    bool keepSourceAudio = true;
    bool cloudProcessingEnabled = false;
    CloudAsrMode cloudAsrMode = CloudAsrMode::speed;
    bool detectSpeakers = false;  // forces the speed mode
    bool generateSummaries = true;
    bool keepScreenOnWhileProcessing = false;
    bool audioBackupOverCellular = false;
    MicPreference micPreference = MicPreference::phone;
    std::optional<QString> micDeviceId;  // none: the system default
    std::optional<QString> micDeviceLabel;
    std::optional<LlmModel> selectedLlm;  // none: the default model

    // The defaults, with the language model on the CPU until the stored choice is known.
    static CaptureSettings initial();

    static int clampSegmentSeconds(int seconds);
    static int clampMaxRecordingSeconds(int seconds);

    CaptureSettings copyWith(const CaptureSettingsUpdate& update) const;

    bool operator==(const CaptureSettings&) const = default;
};

}  // namespace vellis
