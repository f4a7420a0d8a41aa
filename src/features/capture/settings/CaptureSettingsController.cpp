#include "features/capture/settings/CaptureSettingsController.h"

#include "base/framework/PreferencesStoreProvider.h"
#include "features/capture/settings/CaptureSettingKeys.h"
#include "features/capture/settings/StrictPreferenceReader.h"

namespace vellis {

CaptureSettingsController::CaptureSettingsController(std::shared_ptr<PreferencesStore> store)
    : StateHolder(readStored(*store).value_or(CaptureSettings::initial())), _store(std::move(store)) {}

std::optional<CaptureSettings> CaptureSettingsController::readStored(PreferencesStore& store) {
    namespace keys = capturekeys;
    StrictPreferenceReader reader(store);
    const CaptureSettings defaults;
    CaptureSettings stored;
    stored.asrModel = reader.name(keys::asrModel, defaults.asrModel);
    stored.gemmaBackend = reader.name(keys::gemmaBackend, defaults.gemmaBackend);
    stored.asrBackend = reader.name(keys::asrBackend, defaults.asrBackend);
    stored.asrGpuDevice = reader.read<int>(keys::asrGpuDevice);
    stored.segmentSeconds = CaptureSettings::clampSegmentSeconds(
        reader.read<int>(keys::segmentSeconds).value_or(defaults.segmentSeconds));
    stored.maxRecordingSeconds = CaptureSettings::clampMaxRecordingSeconds(
        reader.read<int>(keys::maxRecordingSeconds).value_or(defaults.maxRecordingSeconds));
    const std::optional<QString> style = reader.read<QString>(keys::defaultStyle);
    stored.defaultStyle = style ? noteStyleFromName(*style) : defaults.defaultStyle;
    stored.streamingPreview = reader.read<bool>(keys::streamingPreview).value_or(defaults.streamingPreview);
    stored.keepSourceAudio = reader.read<bool>(keys::keepSourceAudio).value_or(defaults.keepSourceAudio);
    stored.cloudProcessingEnabled =
        reader.read<bool>(keys::cloudProcessing).value_or(defaults.cloudProcessingEnabled);
    stored.cloudAsrMode = reader.name(keys::cloudAsrMode, defaults.cloudAsrMode);
    stored.detectSpeakers = reader.read<bool>(keys::detectSpeakers).value_or(defaults.detectSpeakers);
    stored.generateSummaries =
        reader.read<bool>(keys::generateSummaries).value_or(defaults.generateSummaries);
    stored.keepScreenOnWhileProcessing =
        reader.read<bool>(keys::keepScreenOn).value_or(defaults.keepScreenOnWhileProcessing);
    stored.audioBackupOverCellular =
        reader.read<bool>(keys::backupOverCellular).value_or(defaults.audioBackupOverCellular);
    stored.micPreference = reader.name(keys::micPreference, defaults.micPreference);
    stored.micDeviceId = reader.read<QString>(keys::micDeviceId);
    stored.micDeviceLabel = reader.read<QString>(keys::micDeviceLabel);
    const std::optional<QString> llm = reader.read<QString>(keys::llmModel);
    stored.selectedLlm = llm ? llmModelFromName(*llm) : std::nullopt;
    if (reader.failed()) return std::nullopt;
    return stored;
}

void CaptureSettingsController::setAsrModel(AsrModel model) {
    setState(state().copyWith({.asrModel = model}));
    write(capturekeys::asrModel, enumName(model));
}

void CaptureSettingsController::setBackend(GemmaBackend backend) {
    setState(state().copyWith({.gemmaBackend = backend}));
    write(capturekeys::gemmaBackend, enumName(backend));
}

void CaptureSettingsController::setCloudAsrMode(CloudAsrMode mode) {
    setState(state().copyWith({.cloudAsrMode = mode}));
    write(capturekeys::cloudAsrMode, enumName(mode));
}

void CaptureSettingsController::setDefaultStyle(NoteStyle style) {
    setState(state().copyWith({.defaultStyle = style}));
    write(capturekeys::defaultStyle, noteStyleName(style));
}

void CaptureSettingsController::setSelectedLlm(std::optional<LlmModel> model) {
    if (!model) {
        setState(state().copyWith({.clearSelectedLlm = true}));
        remove(capturekeys::llmModel);
        return;
    }
    setState(state().copyWith({.selectedLlm = model}));
    write(capturekeys::llmModel, llmModelName(*model));
}

void CaptureSettingsController::setStreamingPreview(bool enabled) {
    setState(state().copyWith({.streamingPreview = enabled}));
    write(capturekeys::streamingPreview, enabled);
}

void CaptureSettingsController::setKeepSourceAudio(bool enabled) {
    setState(state().copyWith({.keepSourceAudio = enabled}));
    write(capturekeys::keepSourceAudio, enabled);
}

void CaptureSettingsController::setCloudProcessingEnabled(bool enabled) {
    setState(state().copyWith({.cloudProcessingEnabled = enabled}));
    write(capturekeys::cloudProcessing, enabled);
}

void CaptureSettingsController::setDetectSpeakers(bool enabled) {
    setState(state().copyWith({.detectSpeakers = enabled}));
    write(capturekeys::detectSpeakers, enabled);
}

void CaptureSettingsController::setGenerateSummaries(bool enabled) {
    setState(state().copyWith({.generateSummaries = enabled}));
    write(capturekeys::generateSummaries, enabled);
}

void CaptureSettingsController::setSegmentSeconds(int seconds) {
    const int clamped = CaptureSettings::clampSegmentSeconds(seconds);
    setState(state().copyWith({.segmentSeconds = clamped}));
    write(capturekeys::segmentSeconds, clamped);
}

void CaptureSettingsController::setMaxRecordingSeconds(int seconds) {
    const int clamped = CaptureSettings::clampMaxRecordingSeconds(seconds);
    setState(state().copyWith({.maxRecordingSeconds = clamped}));
    write(capturekeys::maxRecordingSeconds, clamped);
}

void CaptureSettingsController::setMicDevice(std::optional<QString> id, std::optional<QString> label) {
    if (!id) {
        setState(state().copyWith({.clearMicDevice = true}));
        remove(capturekeys::micDeviceId);
        remove(capturekeys::micDeviceLabel);
        return;
    }
    // Both replaced: a device given without a label must not keep the label of the one before.
    CaptureSettings next = state();
    next.micDeviceId = id;
    next.micDeviceLabel = label;
    setState(std::move(next));
    write(capturekeys::micDeviceId, *id);
    if (label)
        write(capturekeys::micDeviceLabel, *label);
    else
        remove(capturekeys::micDeviceLabel);
}

void CaptureSettingsController::write(const char* key, const QVariant& value) {
    _store->write(QString::fromLatin1(key), value);
}

void CaptureSettingsController::remove(const char* key) {
    _store->remove(QString::fromLatin1(key));
}

const Provider<CaptureSettingsController> captureSettingsProvider{
    "captureSettings", [](Ref& ref) {
        return std::make_shared<CaptureSettingsController>(ref.watch(preferencesStoreProvider));
    }};

}  // namespace vellis
