#include "features/capture/settings/CaptureSettingsController.h"

#include "base/framework/PreferencesStoreProvider.h"

#include <algorithm>
#include <limits>

namespace vellis {
namespace {

// How a field of the settings and its row's stored form turn into each other. Stored values
// arrive in the row's form already: clamped, and names the row knows.
template <class T>
struct FieldForm;

template <>
struct FieldForm<bool> {
    static bool from(const PreferenceRow&, const QVariant& value) { return value.toBool(); }
    static QVariant to(bool value) { return value; }
};

template <>
struct FieldForm<int> {
    static int from(const PreferenceRow&, const QVariant& value) {
        return int(std::clamp<qint64>(value.toLongLong(), std::numeric_limits<int>::min(),
                                      std::numeric_limits<int>::max()));
    }
    static QVariant to(int value) { return qint64(value); }
};

template <>
struct FieldForm<std::optional<int>> {
    static std::optional<int> from(const PreferenceRow& row, const QVariant& value) {
        if (value.isNull()) return std::nullopt;
        return FieldForm<int>::from(row, value);
    }
    static QVariant to(std::optional<int> value) { return value ? FieldForm<int>::to(*value) : QVariant(); }
};

template <NamedEnum E>
struct FieldForm<E> {
    static E from(const PreferenceRow& row, const QVariant& value) { return enumValue<E>(row, value); }
    static QVariant to(E value) { return enumName(value); }
};

template <>
struct FieldForm<NoteStyle> {
    static NoteStyle from(const PreferenceRow&, const QVariant& value) {
        return noteStyleFromName(value.toString());
    }
    static QVariant to(NoteStyle style) { return noteStyleName(style); }
};

template <>
struct FieldForm<std::optional<QString>> {
    static std::optional<QString> from(const PreferenceRow&, const QVariant& value) {
        if (value.isNull()) return std::nullopt;
        return value.toString();
    }
    static QVariant to(const std::optional<QString>& text) { return text ? QVariant(*text) : QVariant(); }
};

template <>
struct FieldForm<std::optional<LlmModel>> {
    static std::optional<LlmModel> from(const PreferenceRow&, const QVariant& value) {
        if (value.isNull()) return std::nullopt;
        return llmModelFromName(value.toString());
    }
    static QVariant to(std::optional<LlmModel> model) {
        return model ? QVariant(llmModelName(*model)) : QVariant();
    }
};

// One field of the settings bound to its preference row.
struct CaptureField {
    const PreferenceRow* row;
    void (*load)(const PreferenceRow&, CaptureSettings&, const QVariant&);
    QVariant (*current)(const CaptureSettings&);
    // Through the field's own setter; none for a field the user never sets alone.
    void (*apply)(CaptureSettingsController&, const PreferenceRow&, const QVariant&) = nullptr;
};

template <auto member, auto setter = nullptr>
constexpr CaptureField field(const PreferenceRow& row) {
    using T = std::remove_cvref_t<decltype(std::declval<CaptureSettings&>().*member)>;
    CaptureField bound{&row,
                       [](const PreferenceRow& field, CaptureSettings& settings, const QVariant& value) {
                           settings.*member = FieldForm<T>::from(field, value);
                       },
                       [](const CaptureSettings& settings) { return FieldForm<T>::to(settings.*member); }};
    if constexpr (!std::is_null_pointer_v<decltype(setter)>) {
        bound.apply = [](CaptureSettingsController& controller, const PreferenceRow& field,
                         const QVariant& value) { (controller.*setter)(FieldForm<T>::from(field, value)); };
    }
    return bound;
}

using Controller = CaptureSettingsController;
using Settings = CaptureSettings;

// Every row of owner `capture`, with its field.
constexpr CaptureField fields[] = {
    field<&Settings::asrModel, &Controller::setAsrModel>(prefs::captureAsrModel),
    field<&Settings::gemmaBackend, &Controller::setBackend>(prefs::captureGemmaBackend),
    field<&Settings::asrBackend>(prefs::captureAsrBackend),
    field<&Settings::asrGpuDevice>(prefs::captureAsrGpuDevice),
    field<&Settings::segmentSeconds, &Controller::setSegmentSeconds>(prefs::captureSegmentSeconds),
    field<&Settings::maxRecordingSeconds, &Controller::setMaxRecordingSeconds>(
        prefs::captureMaxRecordingSeconds),
    field<&Settings::defaultStyle, &Controller::setDefaultStyle>(prefs::captureDefaultStyle),
    field<&Settings::streamingPreview, &Controller::setStreamingPreview>(prefs::captureStreamingPreview),
    field<&Settings::keepSourceAudio, &Controller::setKeepSourceAudio>(prefs::captureKeepSourceAudio),
    field<&Settings::generateSummaries, &Controller::setGenerateSummaries>(prefs::captureGenerateSummaries),
    field<&Settings::cloudProcessingEnabled, &Controller::setCloudProcessingEnabled>(
        prefs::captureCloudProcessing),
    field<&Settings::cloudAsrMode, &Controller::setCloudAsrMode>(prefs::captureCloudAsrMode),
    field<&Settings::detectSpeakers, &Controller::setDetectSpeakers>(prefs::captureDetectSpeakers),
    field<&Settings::keepScreenOnWhileProcessing>(prefs::captureKeepScreenOn),
    field<&Settings::audioBackupOverCellular>(prefs::backupOverCellular),
    field<&Settings::micPreference>(prefs::captureMicPreference),
    // The device and its label are set together, by setMicDevice.
    field<&Settings::micDeviceId>(prefs::captureMicDeviceId),
    field<&Settings::micDeviceLabel>(prefs::captureMicDeviceLabel),
    field<&Settings::selectedLlm, &Controller::setSelectedLlm>(prefs::captureLlmModel),
};

const CaptureField* fieldOf(const PreferenceRow& row) {
    const auto found = std::find_if(std::begin(fields), std::end(fields),
                                    [&row](const CaptureField& f) { return f.row == &row; });
    return found == std::end(fields) ? nullptr : found;
}

}  // namespace

CaptureSettingsController::CaptureSettingsController(std::shared_ptr<PreferencesStore> store)
    : StateHolder(readStored(*store).value_or(CaptureSettings::initial())), _store(std::move(store)) {}

std::optional<CaptureSettings> CaptureSettingsController::readStored(PreferencesStore& store) {
    const std::optional<PreferenceValues> values = store.readGroup(PreferenceOwner::capture);
    if (!values) return std::nullopt;
    CaptureSettings stored;
    for (const CaptureField& field : fields) field.load(*field.row, stored, values->value(*field.row));
    return stored;
}

void CaptureSettingsController::setAsrModel(AsrModel model) {
    change(state().copyWith({.asrModel = model}), {&prefs::captureAsrModel});
}

void CaptureSettingsController::setBackend(GemmaBackend backend) {
    change(state().copyWith({.gemmaBackend = backend}), {&prefs::captureGemmaBackend});
}

void CaptureSettingsController::setCloudAsrMode(CloudAsrMode mode) {
    change(state().copyWith({.cloudAsrMode = mode}), {&prefs::captureCloudAsrMode});
}

void CaptureSettingsController::setDefaultStyle(NoteStyle style) {
    change(state().copyWith({.defaultStyle = style}), {&prefs::captureDefaultStyle});
}

void CaptureSettingsController::setSelectedLlm(std::optional<LlmModel> model) {
    if (!model)
        change(state().copyWith({.clearSelectedLlm = true}), {&prefs::captureLlmModel});
    else
        change(state().copyWith({.selectedLlm = model}), {&prefs::captureLlmModel});
}

void CaptureSettingsController::setStreamingPreview(bool enabled) {
    change(state().copyWith({.streamingPreview = enabled}), {&prefs::captureStreamingPreview});
}

void CaptureSettingsController::setKeepSourceAudio(bool enabled) {
    change(state().copyWith({.keepSourceAudio = enabled}), {&prefs::captureKeepSourceAudio});
}

void CaptureSettingsController::setCloudProcessingEnabled(bool enabled) {
    change(state().copyWith({.cloudProcessingEnabled = enabled}), {&prefs::captureCloudProcessing});
}

void CaptureSettingsController::setDetectSpeakers(bool enabled) {
    change(state().copyWith({.detectSpeakers = enabled}), {&prefs::captureDetectSpeakers});
}

void CaptureSettingsController::setGenerateSummaries(bool enabled) {
    change(state().copyWith({.generateSummaries = enabled}), {&prefs::captureGenerateSummaries});
}

void CaptureSettingsController::setSegmentSeconds(int seconds) {
    change(state().copyWith({.segmentSeconds = CaptureSettings::clampSegmentSeconds(seconds)}),
           {&prefs::captureSegmentSeconds});
}

void CaptureSettingsController::setMaxRecordingSeconds(int seconds) {
    change(state().copyWith({.maxRecordingSeconds = CaptureSettings::clampMaxRecordingSeconds(seconds)}),
           {&prefs::captureMaxRecordingSeconds});
}

void CaptureSettingsController::setMicDevice(std::optional<QString> id, std::optional<QString> label) {
    CaptureSettings next = state().copyWith({.clearMicDevice = true});
    // Both replaced: a device given without a label must not keep the label of the one before.
    if (id) {
        next.micDeviceId = std::move(id);
        next.micDeviceLabel = std::move(label);
    }
    change(std::move(next), {&prefs::captureMicDeviceId, &prefs::captureMicDeviceLabel});
}

QVariant CaptureSettingsController::current(const PreferenceRow& row) const {
    const CaptureField* field = fieldOf(row);
    return field ? field->current(state()) : QVariant();
}

void CaptureSettingsController::apply(const PreferenceRow& row, const QVariant& value) {
    const CaptureField* field = fieldOf(row);
    if (field && field->apply) field->apply(*this, row, value);
}

void CaptureSettingsController::change(CaptureSettings next,
                                       std::initializer_list<const PreferenceRow*> rows) {
    setState(std::move(next));
    for (const PreferenceRow* row : rows) _store->set(*row, fieldOf(*row)->current(state()));
}

const Provider<CaptureSettingsController> captureSettingsProvider{
    "captureSettings", [](Ref& ref) {
        return std::make_shared<CaptureSettingsController>(ref.watch(preferencesStoreProvider));
    }};

}  // namespace vellis
