/*
 * Pins the settings file format from both sides, against one block of expected bytes. The first
 * test calls the setters of the various controllers on a shared store and compares the whole file;
 * the second writes those bytes and reads them back through the same controllers. A renamed key or
 * a changed value text therefore fails at least one of them, even where a setter and its reader
 * were changed alike.
 */
#include "PreferencesFileTest.h"
#include "QtPrinting.h"
#include "TestSupport.h"
#include "base/framework/LaunchPreferencesController.h"
#include "base/framework/TextScaleController.h"
#include "base/framework/ThemeModeController.h"
#include "features/capture/CloudConsent.h"
#include "features/capture/LeaveHintController.h"
#include "features/capture/downloads/LegacyModelCleanup.h"
#include "features/capture/downloads/ModelPromptController.h"
#include "features/capture/settings/CaptureSettingsController.h"
#include "features/capture/settings/PromptSettingsController.h"
#include "features/notes/providers/SortController.h"
#include "features/shell/update/UpdateNudgeController.h"

#include <QDir>

#include <gtest/gtest.h>

namespace vellis {
namespace {

// The settings file as earlier versions of the program wrote it, each value through its own
// setter: the keys and the text of each value are what existing installations hold, so they must
// never change.
const QByteArray earlierFile = QByteArrayLiteral(
    "[General]\n"
    "capture_asr_model=small\n"
    "capture_cloud_asr_mode=accuracy\n"
    "capture_cloud_processing=true\n"
    "capture_default_style=prose\n"
    "capture_detect_speakers=true\n"
    "capture_gemma_backend=cpu\n"
    "capture_generate_summaries=false\n"
    "capture_keep_source_audio=false\n"
    "capture_leave_hint_seen=true\n"
    "capture_llm_model=e4b\n"
    "capture_max_recording_seconds=3600\n"
    "capture_mic_device_id=usb-1\n"
    "capture_mic_device_label=\"  USB Mic  \"\n"
    "capture_segment_seconds=30\n"
    "capture_streaming_preview=false\n"
    "cloud_offer_shown=true\n"
    "cloud_processing_consented=true\n"
    "launch_last_notebook=nb-1\n"
    "launch_shelf=specificNotebook\n"
    "launch_specific_notebook=nb-2\n"
    "models_download_prompted=true\n"
    "notebooks_sort=dateModified\n"
    "notebooks_sort_asc=false\n"
    "notes_sort=title\n"
    "notes_sort_asc=true\n"
    "prompt_prose=\"Summarise \xe2\x80\x94 briefly; then stop.\"\n"
    "prompt_summary=\"Three points, no more.\"\n"
    "sherpa_models_cleaned=true\n"
    "text_scale=1.2\n"
    "theme_mode=light\n"
    "update_offered_build=412\n"
    "vellis_signout_pending=true\n");

// The same text as the prompt_prose line above. Its dash lies outside ASCII and its semicolon
// makes the value need quotes in the file, so it tests both encoding and quoting.
const QString customProse = QString::fromUtf8("Summarise \xe2\x80\x94 briefly; then stop.");

class StoredPreferencesFormatTest : public testing::PreferencesFileTest {
protected:
    // Made with the fixture, so it exists before a test body runs; the second test writes the file
    // underneath a store that is already there.
    std::shared_ptr<PreferencesStore> store = std::make_shared<PreferencesStore>(file, log);
};

TEST_F(StoredPreferencesFormatTest, EverySetterWritesTheKeysAndValueTextsOfEarlierVersions) {
    // The controllers can be temporaries because what they set goes into the shared store, not
    // into themselves alone.
    ThemeModeController(store).set(ThemeMode::light);
    TextScaleController(store).set(1.2);
    LaunchPreferencesController launch(store);
    launch.setShelf(LaunchShelf::specificNotebook);
    launch.setSpecificNotebook("nb-2");
    launch.recordLastNotebook("nb-1");
    // The flag means ascending and is stored under a key of its own: this call gives
    // notes_sort=title and notes_sort_asc=true. The notebooks get the opposite flag, so a mix-up
    // of the two lists would show.
    NoteSortController(store).set(NoteSort::title, true);
    NotebookSortController(store).set(NoteSort::dateModified, false);

    CaptureSettingsController capture(store);
    capture.setAsrModel(AsrModel::small);
    capture.setBackend(GemmaBackend::cpu);
    capture.setSegmentSeconds(30);
    // Durations are stored as plain seconds, so one hour appears as 3600.
    capture.setMaxRecordingSeconds(3600);
    capture.setDefaultStyle(NoteStyle::prose);
    capture.setStreamingPreview(false);
    capture.setKeepSourceAudio(false);
    capture.setGenerateSummaries(false);
    capture.setCloudProcessingEnabled(true);
    capture.setCloudAsrMode(CloudAsrMode::accuracy);
    capture.setDetectSpeakers(true);
    // The spaces around the label are deliberate: they must be kept, which is why the file holds
    // this value in quotes.
    capture.setMicDevice("usb-1", "  USB Mic  ");
    capture.setSelectedLlm(LlmModel::e4b);
    PromptSettingsController prompts(store, LlmModel::e4b);
    prompts.set(PromptKind::summary, "Three points, no more.");
    prompts.set(PromptKind::prose, customProse);
    prompts.set(PromptKind::outline, "");  // the built-in one: nothing stored

    setCloudConsented(*store);
    setCloudOfferShown(*store);
    LeaveHintController(store).markShown();
    ModelPromptController(store).markShown();
    // An empty folder is enough here, as the cleanup is run for the sherpa_models_cleaned flag it
    // leaves in the store.
    testing::TempFolder appSupport;
    testing::runTask(cleanUpLegacyStreamingModels(store, appSupport.path()));
    setLastOfferedUpdateBuild(*store, 412);
    // The account's own flag is set by its sign-out, which needs a whole account; its row is the
    // same store call.
    EXPECT_TRUE(store->set(prefs::signOutPending, true));

    // Compares the file byte for byte, so an extra key, a missing one or different quoting fails
    // as surely as a wrong value. The keys stand in alphabetical order in the file, whatever the
    // order of the calls above.
    EXPECT_EQ(testing::readFileBytes(file), earlierFile);
}

TEST_F(StoredPreferencesFormatTest, EveryHolderReadsWhatEarlierVersionsStored) {
    testing::writeFileBytes(file, earlierFile);
    // Stored by earlier versions only; this one reads them.
    storeRaw("backup_over_cellular", true);
    // These keys are absent from earlierFile because the first test has no setter call for them.
    // The values differ from the cpu and false used elsewhere, and each is checked below in the
    // capture settings.
    storeRaw("capture_asr_backend", "gpu");
    storeRaw("capture_asr_gpu_device", 1);
    storeRaw("capture_keep_screen_on", true);
    storeRaw("capture_mic_preference", "usb");

    // Controllers are created only now, after the file and the extra keys are in place, so the
    // state they start with comes from the stored values.
    EXPECT_EQ(ThemeModeController(store).state(), ThemeMode::light);
    EXPECT_DOUBLE_EQ(TextScaleController(store).state(), 1.2);
    // The fields are shelf, chosen notebook and last notebook, in that order; "nb-2" and "nb-1"
    // differ so that swapped keys would be noticed.
    EXPECT_EQ(LaunchPreferencesController(store).state(),
              (LaunchPreferences{LaunchShelf::specificNotebook, "nb-2", "nb-1"}));
    EXPECT_EQ(NoteSortController(store).state(), (NoteSortOrder{NoteSort::title, true}));
    EXPECT_EQ(NotebookSortController(store).state(), (NoteSortOrder{NoteSort::dateModified, false}));

    const CaptureSettings capture = CaptureSettingsController(store).state();
    EXPECT_EQ(capture.asrModel, AsrModel::small);
    EXPECT_EQ(capture.gemmaBackend, GemmaBackend::cpu);
    EXPECT_EQ(capture.asrBackend, AsrBackend::gpu);
    EXPECT_EQ(capture.asrGpuDevice, 1);
    EXPECT_EQ(capture.segmentSeconds, 30);
    EXPECT_EQ(capture.maxRecordingSeconds, 3600);
    EXPECT_EQ(capture.defaultStyle, NoteStyle::prose);
    EXPECT_FALSE(capture.streamingPreview);
    EXPECT_FALSE(capture.keepSourceAudio);
    EXPECT_FALSE(capture.generateSummaries);
    EXPECT_TRUE(capture.cloudProcessingEnabled);
    EXPECT_EQ(capture.cloudAsrMode, CloudAsrMode::accuracy);
    EXPECT_TRUE(capture.detectSpeakers);
    EXPECT_TRUE(capture.keepScreenOnWhileProcessing);
    EXPECT_TRUE(capture.audioBackupOverCellular);
    EXPECT_EQ(capture.micPreference, MicPreference::usb);
    EXPECT_EQ(capture.micDeviceId, "usb-1");
    // The spaces must survive reading as well as writing.
    EXPECT_EQ(capture.micDeviceLabel, "  USB Mic  ");
    EXPECT_EQ(capture.selectedLlm, LlmModel::e4b);

    PromptSettingsController prompts(store, LlmModel::e4b);
    EXPECT_EQ(prompts.state().text(PromptKind::summary), "Three points, no more.");
    EXPECT_EQ(prompts.state().text(PromptKind::prose), customProse);
    // The file has no prompt_outline line, and a missing key means the built-in prompt is in use.
    // This is the counterpart of setting an empty text in the first test.
    EXPECT_FALSE(prompts.isCustom(PromptKind::outline));

    EXPECT_TRUE(cloudConsented(*store));
    EXPECT_TRUE(cloudOfferShown(*store));
    EXPECT_TRUE(LeaveHintController(store).wasShown());
    EXPECT_TRUE(ModelPromptController(store).wasPrompted());
    EXPECT_EQ(lastOfferedUpdateBuild(*store), 412);
    EXPECT_TRUE(store->value(prefs::signOutPending).toBool());
    // Cleaned already: the folder is left alone.
    testing::TempFolder appSupport;
    // Creates the folder the cleanup would be after, so that its survival proves something: the
    // stored sherpa_models_cleaned=true must stop a second run.
    ASSERT_TRUE(QDir(appSupport.path()).mkpath("sherpa"));
    testing::runTask(cleanUpLegacyStreamingModels(store, appSupport.path()));
    EXPECT_TRUE(QDir(appSupport.path()).exists("sherpa"));
}

}  // namespace
}  // namespace vellis
