#include "PreferencesFileTest.h"
#include "QtPrinting.h"
#include "base/framework/PreferencesStoreProvider.h"
#include "doubles/FaultyPreferencesStore.h"
#include "features/capture/EnumText.h"
#include "features/capture/settings/CaptureSettingsController.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <functional>

namespace vellis {
namespace {

using Stored = std::vector<std::pair<QString, QVariant>>;

class CaptureSettingsTest : public testing::PreferencesFileTest {
protected:
    void store(const Stored& values) {
        for (const auto& [key, value] : values) storeRaw(key, value);
    }
    // The settings as the program builds them: through the provider entry, on this test's file.
    std::shared_ptr<CaptureSettingsController> build() {
        container = std::make_unique<ProviderContainer>();
        container->overrideWith<PreferencesStore>(preferencesStoreProvider, preferences);
        return container->read(captureSettingsProvider);
    }
    void clearFile() { QSettings(file, QSettings::IniFormat).clear(); }

    std::shared_ptr<FaultyPreferencesStore> preferences = std::make_shared<FaultyPreferencesStore>(file, log);
    std::unique_ptr<ProviderContainer> container;
};

// The defaults with one change.
CaptureSettings defaultsWith(const std::function<void(CaptureSettings&)>& change) {
    CaptureSettings settings;
    change(settings);
    return settings;
}

TEST_F(CaptureSettingsTest, StoredValuesLoadByNameClampedAndWithDefaultsForTheRest) {
    struct Case {
        const char* name;
        Stored stored;
        CaptureSettings expected;
    };
    const std::vector<Case> cases = {
        {"nothing stored: the defaults, language model on the GPU", {}, CaptureSettings{}},
        {"segment too long", {{"capture_segment_seconds", 60}}, defaultsWith([](auto& s) {
             s.segmentSeconds = 45;
         })},
        {"segment too short", {{"capture_segment_seconds", 10}}, defaultsWith([](auto& s) {
             s.segmentSeconds = 20;
         })},
        {"segment in range", {{"capture_segment_seconds", 33}}, defaultsWith([](auto& s) {
             s.segmentSeconds = 33;
         })},
        {"limit too short", {{"capture_max_recording_seconds", 600}}, defaultsWith([](auto& s) {
             s.maxRecordingSeconds = 1800;
         })},
        {"limit too long", {{"capture_max_recording_seconds", 99999}}, defaultsWith([](auto& s) {
             s.maxRecordingSeconds = 21600;
         })},
        {"unknown cloud mode", {{"capture_cloud_asr_mode", "turbo"}}, CaptureSettings{}},
        {"names match exactly",
         {{"capture_asr_model", "Small"}, {"capture_gemma_backend", "GPU "}},
         CaptureSettings{}},
        {"unknown language model", {{"capture_llm_model", "gemma9"}}, CaptureSettings{}},
        {"every field",
         {{"capture_asr_model", "largeTurbo"},
          {"capture_gemma_backend", "cpu"},
          {"capture_asr_backend", "gpu"},
          {"capture_asr_gpu_device", 2},
          {"capture_segment_seconds", 25},
          {"capture_max_recording_seconds", 3600},
          {"capture_default_style", "prose"},
          {"capture_streaming_preview", false},
          {"capture_keep_source_audio", false},
          {"capture_cloud_processing", true},
          {"capture_cloud_asr_mode", "accuracy"},
          {"capture_detect_speakers", true},
          {"capture_generate_summaries", false},
          {"capture_keep_screen_on", true},
          {"backup_over_cellular", true},
          {"capture_mic_preference", "usb"},
          {"capture_mic_device_id", "usb-7"},
          {"capture_mic_device_label", "Desk Mic, left"},
          {"capture_llm_model", "e4b"}},
         {AsrModel::largeTurbo, GemmaBackend::cpu, AsrBackend::gpu, 2, 25, 3600, NoteStyle::prose, false,
          false, true, CloudAsrMode::accuracy, true, false, true, true, MicPreference::usb, "usb-7",
          "Desk Mic, left", LlmModel::e4b}},
    };
    for (const Case& c : cases) {
        clearFile();
        store(c.stored);
        EXPECT_EQ(build()->state(), c.expected) << c.name;
    }
}

// One value of the wrong type spoils the whole read: nothing stored is applied, and the language
// model stays on the CPU as before any read.
TEST_F(CaptureSettingsTest, AWrongTypedValueOrAnUnreadableStoreLeavesTheInitialValue) {
    const Stored valid = {{"capture_asr_model", "small"}, {"capture_cloud_processing", true}};
    const struct {
        const char* name;
        Stored wrong;
        bool unreadable;
    } cases[] = {
        {"text for a number", {{"capture_segment_seconds", "long"}}, false},
        {"text for a flag", {{"capture_streaming_preview", "maybe"}}, false},
        {"number for a flag", {{"capture_detect_speakers", 1}}, false},
        {"list for a name", {{"capture_cloud_asr_mode", QStringList{"speed", "accuracy"}}}, false},
        {"list for a device", {{"capture_mic_device_id", QStringList{"a", "b"}}}, false},
        {"unreadable store", {}, true},
    };
    for (const auto& c : cases) {
        clearFile();
        store(valid);
        store(c.wrong);
        preferences->failReads = c.unreadable;
        const auto settings = build();
        EXPECT_EQ(settings->state(), CaptureSettings::initial()) << c.name;
        EXPECT_EQ(settings->state().gemmaBackend, GemmaBackend::cpu) << c.name;
        EXPECT_EQ(storedRaw("capture_asr_model").toString(), "small") << c.name;
    }
}

TEST_F(CaptureSettingsTest, EachSetterShowsItsValueAtOnceAndStoresItUnderItsKey) {
    struct Case {
        const char* name;
        std::function<void(CaptureSettingsController&)> set;
        QString key;
        QVariant written;  // as read back from the file; invalid: the key is removed
        std::function<void(CaptureSettings&)> change;
    };
    const std::vector<Case> cases = {
        {"speech model", [](auto& s) { s.setAsrModel(AsrModel::largeTurbo); }, "capture_asr_model",
         "largeTurbo", [](auto& s) { s.asrModel = AsrModel::largeTurbo; }},
        {"backend", [](auto& s) { s.setBackend(GemmaBackend::cpu); }, "capture_gemma_backend", "cpu",
         [](auto& s) { s.gemmaBackend = GemmaBackend::cpu; }},
        {"cloud mode", [](auto& s) { s.setCloudAsrMode(CloudAsrMode::accuracy); }, "capture_cloud_asr_mode",
         "accuracy", [](auto& s) { s.cloudAsrMode = CloudAsrMode::accuracy; }},
        {"style", [](auto& s) { s.setDefaultStyle(NoteStyle::prose); }, "capture_default_style", "prose",
         [](auto& s) { s.defaultStyle = NoteStyle::prose; }},
        {"model", [](auto& s) { s.setSelectedLlm(LlmModel::minicpm); }, "capture_llm_model", "minicpm",
         [](auto& s) { s.selectedLlm = LlmModel::minicpm; }},
        {"no model", [](auto& s) { s.setSelectedLlm(std::nullopt); }, "capture_llm_model", QVariant(),
         [](auto& s) { s.selectedLlm.reset(); }},
        {"streaming preview", [](auto& s) { s.setStreamingPreview(false); }, "capture_streaming_preview",
         "false", [](auto& s) { s.streamingPreview = false; }},
        {"keep source audio", [](auto& s) { s.setKeepSourceAudio(false); }, "capture_keep_source_audio",
         "false", [](auto& s) { s.keepSourceAudio = false; }},
        {"cloud processing", [](auto& s) { s.setCloudProcessingEnabled(true); }, "capture_cloud_processing",
         "true", [](auto& s) { s.cloudProcessingEnabled = true; }},
        {"speakers", [](auto& s) { s.setDetectSpeakers(true); }, "capture_detect_speakers", "true",
         [](auto& s) { s.detectSpeakers = true; }},
        {"summaries", [](auto& s) { s.setGenerateSummaries(false); }, "capture_generate_summaries", "false",
         [](auto& s) { s.generateSummaries = false; }},
        {"segment below range", [](auto& s) { s.setSegmentSeconds(10); }, "capture_segment_seconds", "20",
         [](auto& s) { s.segmentSeconds = 20; }},
        {"segment above range", [](auto& s) { s.setSegmentSeconds(90); }, "capture_segment_seconds", "45",
         [](auto& s) { s.segmentSeconds = 45; }},
        {"limit below range", [](auto& s) { s.setMaxRecordingSeconds(60); }, "capture_max_recording_seconds",
         "1800", [](auto& s) { s.maxRecordingSeconds = 1800; }},
        {"limit above range", [](auto& s) { s.setMaxRecordingSeconds(86400); },
         "capture_max_recording_seconds", "21600", [](auto& s) { s.maxRecordingSeconds = 21600; }},
    };
    // Each starts from a stored choice other than the one it sets.
    const Stored before = {{"capture_llm_model", "e4b"},
                           {"capture_segment_seconds", 30},
                           {"capture_max_recording_seconds", 3600}};
    for (const Case& c : cases) {
        clearFile();
        store(before);
        const auto settings = build();
        CaptureSettings expected = settings->state();
        c.change(expected);
        QSignalSpy changed(settings.get(), &StateNotifier::changed);
        c.set(*settings);
        EXPECT_EQ(settings->state(), expected) << c.name;
        EXPECT_EQ(changed.count(), 1) << c.name;
        EXPECT_EQ(storedRaw(c.key), c.written) << c.name;
        // What was stored is what the next run starts with.
        EXPECT_EQ(CaptureSettingsController::readStored(*preferences), expected) << c.name;
    }
}

TEST_F(CaptureSettingsTest, AMicrophoneIsStoredWithItsOwnLabelOrNone) {
    const struct {
        const char* name;
        std::optional<QString> id;
        std::optional<QString> label;
        QVariant storedId;
        QVariant storedLabel;
    } cases[] = {
        {"device and label", "usb-2", "Desk Mic", "usb-2", "Desk Mic"},
        {"device without a label", "usb-2", std::nullopt, "usb-2", QVariant()},
        {"no device", std::nullopt, "x", QVariant(), QVariant()},
    };
    for (const auto& c : cases) {
        clearFile();
        store({{"capture_mic_device_id", "usb-1"}, {"capture_mic_device_label", "Old Mic"}});
        const auto settings = build();
        settings->setMicDevice(c.id, c.label);
        EXPECT_EQ(settings->state().micDeviceId, c.id) << c.name;
        EXPECT_EQ(settings->state().micDeviceLabel, c.id ? c.label : std::nullopt) << c.name;
        EXPECT_EQ(storedRaw("capture_mic_device_id"), c.storedId) << c.name;
        EXPECT_EQ(storedRaw("capture_mic_device_label"), c.storedLabel) << c.name;
    }
}

// A value the user sets stands, every other field keeps its stored value, and the keys of the
// other fields are left as they were on disk.
TEST_F(CaptureSettingsTest, ASetterChangesOnlyItsOwnFieldAndKey) {
    store(
        {{"capture_asr_model", "small"}, {"capture_segment_seconds", 30}, {"capture_llm_model", "minicpm"}});
    const auto settings = build();
    settings->setDefaultStyle(NoteStyle::prose);
    EXPECT_EQ(settings->state(), defaultsWith([](auto& s) {
                  s.asrModel = AsrModel::small;
                  s.segmentSeconds = 30;
                  s.selectedLlm = LlmModel::minicpm;
                  s.defaultStyle = NoteStyle::prose;
              }));
    EXPECT_EQ(storedRaw("capture_asr_model").toString(), "small");
    EXPECT_EQ(storedRaw("capture_segment_seconds").toInt(), 30);
    EXPECT_FALSE(storedRaw("capture_gemma_backend").isValid());
    EXPECT_FALSE(storedRaw("capture_streaming_preview").isValid());
    // The entry is kept: reading it again gives the same settings, with the change.
    EXPECT_EQ(container->read(captureSettingsProvider), settings);
    EXPECT_EQ(settings->state().defaultStyle, NoteStyle::prose);
}

TEST_F(CaptureSettingsTest, FailedWritesAreIgnoredAndTheNewValueStays) {
    store({{"capture_detect_speakers", false}});
    const auto settings = build();
    preferences->failWrites = true;
    settings->setDetectSpeakers(true);
    settings->setSelectedLlm(std::nullopt);
    settings->setMicDevice("usb-1", "Desk Mic");
    EXPECT_TRUE(settings->state().detectSpeakers);
    EXPECT_EQ(settings->state().micDeviceLabel, "Desk Mic");
    EXPECT_EQ(storedRaw("capture_detect_speakers").toString(), "false");
    EXPECT_EQ(logged("preferences.failed").size(), 1);
}

// Every row of the capture group is bound to its field: what is stored under the row is what the
// settings hold, and what settings sync reads from them in the row's form.
TEST_F(CaptureSettingsTest, EveryCaptureRowLoadsIntoItsFieldAndReadsBackInItsStoredForm) {
    // A value of the row other than its fallback.
    const auto otherValue = [](const PreferenceRow& row) -> QVariant {
        switch (row.kind) {
            case PreferenceKind::flag:
                return !row.fallbackValue().toBool();
            case PreferenceKind::integer:
                return row.range ? qint64(row.range->maximum) : qint64(3);
            case PreferenceKind::real:
                return row.range ? row.range->maximum : 0.5;
            case PreferenceKind::text:
                return QStringLiteral("text of %1").arg(row.key);
            case PreferenceKind::name:
                break;
        }
        for (const char* name : row.names)
            if (QString::fromUtf8(name) != row.fallbackValue().toString()) return QString::fromUtf8(name);
        return {};
    };
    std::vector<std::pair<const PreferenceRow*, QVariant>> stored;
    for (const PreferenceRow* row : preferenceTable())
        if (row->owner == PreferenceOwner::capture) stored.emplace_back(row, otherValue(*row));
    ASSERT_EQ(stored.size(), 19u);
    for (const auto& [row, value] : stored) storeRaw(row->key, value);

    const auto settings = build();
    EXPECT_NE(settings->state(), CaptureSettings{});
    for (const auto& [row, value] : stored) EXPECT_EQ(settings->current(*row), value) << row->key;
}

template <NamedEnum E>
QStringList namesOf() {
    QStringList names;
    for (const auto& [value, name] : EnumNames<E>::table) names << name;
    return names;
}

QStringList namesOf(const PreferenceRow& row) {
    QStringList names;
    for (const char* name : row.names) names << name;
    return names;
}

// A value whose name its row does not know could be set but never stored or synced.
TEST(CaptureSettingNamesTest, EachRowKnowsExactlyTheNamesOfItsEnumeration) {
    const struct {
        const PreferenceRow& row;
        QStringList names;
    } cases[] = {
        {prefs::captureAsrModel, namesOf<AsrModel>()},
        {prefs::captureGemmaBackend, namesOf<GemmaBackend>()},
        {prefs::captureAsrBackend, namesOf<AsrBackend>()},
        {prefs::captureCloudAsrMode, namesOf<CloudAsrMode>()},
        {prefs::captureMicPreference, namesOf<MicPreference>()},
        {prefs::captureDefaultStyle, {noteStyleName(NoteStyle::outline), noteStyleName(NoteStyle::prose)}},
        {prefs::captureLlmModel,
         {llmModelName(LlmModel::e2b), llmModelName(LlmModel::e4b), llmModelName(LlmModel::minicpm)}},
    };
    for (const auto& c : cases) EXPECT_EQ(namesOf(c.row), c.names) << c.row.key;
}

TEST(CaptureSettingsCopyTest, ClearFlagsWinOverValuesGivenBesideThem) {
    CaptureSettings settings;
    settings.micDeviceId = "usb-1";
    settings.micDeviceLabel = "Desk Mic";
    settings.selectedLlm = LlmModel::e4b;
    settings.asrGpuDevice = 3;
    settings.micPreference = MicPreference::bluetooth;

    const CaptureSettings cleared = settings.copyWith({.micDeviceId = QString("usb-2"),
                                                       .selectedLlm = LlmModel::minicpm,
                                                       .clearMicDevice = true,
                                                       .clearSelectedLlm = true});
    EXPECT_EQ(cleared.micDeviceId, std::nullopt);
    EXPECT_EQ(cleared.micDeviceLabel, std::nullopt);
    EXPECT_EQ(cleared.selectedLlm, std::nullopt);
    EXPECT_EQ(cleared.asrGpuDevice, 3);
    EXPECT_EQ(cleared.micPreference, MicPreference::bluetooth);

    EXPECT_EQ(settings.copyWith({}), settings);
    EXPECT_EQ(settings.copyWith({.micDeviceLabel = std::nullopt, .selectedLlm = std::nullopt}), settings);
}

TEST(CaptureSettingEnumsTest, TextFormsNameTheTypeAndTheValue) {
    EXPECT_EQ(enumText(AsrModel::largeTurbo), "AsrModel.largeTurbo");
    EXPECT_EQ(enumText(GemmaBackend::gpu), "GemmaBackend.gpu");
    EXPECT_EQ(enumText(AsrBackend::cpu), "AsrBackend.cpu");
    EXPECT_EQ(enumText(CloudAsrMode::accuracy), "CloudAsrMode.accuracy");
    EXPECT_EQ(enumText(MicPreference::usb), "MicPreference.usb");
    // The stored name is the value's name, not the host's file name.
    EXPECT_EQ(asrModelName(AsrModel::largeTurbo), "large-v3-turbo");
}

}  // namespace
}  // namespace vellis
