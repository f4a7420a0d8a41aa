#pragma once

#include "base/framework/PreferenceOwnerPort.h"
#include "base/framework/PreferencesStore.h"
#include "base/framework/Provider.h"
#include "base/framework/StateHolder.h"
#include "features/capture/settings/CaptureSettings.h"

#include <initializer_list>
#include <memory>
#include <optional>

namespace vellis {

// The persisted capture settings, the preference rows of owner `capture`. They hold the stored
// values from the moment they are built; a store that cannot be read, or a stored value of the
// wrong type, leaves the whole value initial for the run. Each setter shows its value at once and
// has written its key when it returns; a failed write is ignored and the new value stays in memory.
class CaptureSettingsController : public StateHolder<CaptureSettings>, public PreferenceOwnerPort {
public:
    explicit CaptureSettingsController(std::shared_ptr<PreferencesStore> store);

    // The stored settings: missing keys take their defaults, unknown names the default value (no
    // model for an unknown language model), lengths are clamped to their ranges. None when the
    // store cannot be read or a value has the wrong type.
    static std::optional<CaptureSettings> readStored(PreferencesStore& store);

    // Does not check that the model is downloaded.
    void setAsrModel(AsrModel model);
    void setBackend(GemmaBackend backend);
    void setCloudAsrMode(CloudAsrMode mode);
    void setDefaultStyle(NoteStyle style);
    // None returns to the default model and removes the stored choice.
    void setSelectedLlm(std::optional<LlmModel> model);
    void setStreamingPreview(bool enabled);
    void setKeepSourceAudio(bool enabled);
    void setCloudProcessingEnabled(bool enabled);
    void setDetectSpeakers(bool enabled);
    void setGenerateSummaries(bool enabled);
    // Clamped to 20..45 first.
    void setSegmentSeconds(int seconds);
    // Clamped to 1800..21600 first.
    void setMaxRecordingSeconds(int seconds);
    // No id: the system default; both keys are removed. A device without a label has none.
    void setMicDevice(std::optional<QString> id, std::optional<QString> label);

    // Through the setter of the row's field; a field without a setter of its own is never set
    // this way.
    QVariant current(const PreferenceRow& row) const override;
    void apply(const PreferenceRow& row, const QVariant& value) override;

private:
    // Shows the new value, then stores the given rows' fields as they are now.
    void change(CaptureSettings next, std::initializer_list<const PreferenceRow*> rows);

    std::shared_ptr<PreferencesStore> _store;
};

// Built on its first read and kept for the run.
extern const Provider<CaptureSettingsController> captureSettingsProvider;

}  // namespace vellis
