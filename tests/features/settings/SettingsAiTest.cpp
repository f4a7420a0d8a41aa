/*
 * Drives the AI settings page through its own tiles, rows and dialogs, then checks the result in
 * the preferences file, in the settings state and in what the page shows. A test first seeds
 * preferences or model files, then calls open(), which builds the page and waits for model
 * availability, and then clicks. Downloads run against a fetcher that holds each transfer until
 * the test fires its release, so the state in the middle of a download can be checked without a
 * race. Dialogs are answered by the name of the button to press.
 */
#include "features/settings/SettingsAiScreen.h"

#include "SettingsModelsFixture.h"
#include "base/framework/RunDetached.h"
#include "features/capture/CloudConsent.h"
#include "features/capture/downloads/ModelDownloadBanner.h"
#include "features/settings/SettingsScreens.h"
#include "features/settings/kit/SettingsHeader.h"
#include "features/settings/kit/SettingsRows.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace vellis {
namespace {

class SettingsAiTest : public testing::SettingsModelsFixture {
protected:
    // Seed stored values, model files and the load probe before calling this, since the page
    // builds its rows from them. Both availability entries load asynchronously; without the waits,
    // a check made right after open() could read rows that still stand in their loading state.
    SettingsAiScreen* open() {
        page = build<SettingsAiScreen>(SettingsPageScreenArgs{SettingsPane::ai, false});
        // The models' availability arrives.
        waitForEntry(transcriptModelsAvailableProvider);
        waitForEntry(languageModelAvailableProvider);
        return page;
    }
    // isHidden() reports whether the row itself was hidden, whatever its parents do, so the answer
    // depends on the page's choice for that row and not on whether the window is on screen.
    bool shown(QWidget* row) { return !row->isHidden(); }

    SettingsAiScreen* page = nullptr;
};

// Consent is stored apart from the cloud setting. Cancelling stores neither, confirming stores
// both, and switching off later leaves the consent in place, which is why the last switch to cloud
// goes through without a dialog.
TEST_F(SettingsAiTest, CloudAsksForConsentOnceAndOffAsksNothing) {
    open();
    EXPECT_EQ(page->header()->title(), "AI & models");
    // On this control index 0 is off and index 1 is on.
    choose(page->cloudTile()->control(), 1);
    ASSERT_NE(dialog(), nullptr);
    answer("dialog-cancel");
    EXPECT_EQ(page->cloudTile()->control()->selected(), 0);
    EXPECT_FALSE(settings()->state().cloudProcessingEnabled);

    choose(page->cloudTile()->control(), 1);
    answer("dialog-confirm");
    EXPECT_TRUE(stored(prefs::captureCloudProcessing.key).toBool());
    EXPECT_TRUE(stored(prefs::cloudConsented.key).toBool());
    EXPECT_EQ(page->cloudTile()->control()->selected(), 1);

    choose(page->cloudTile()->control(), 0);
    EXPECT_EQ(dialog(), nullptr);
    EXPECT_FALSE(stored(prefs::captureCloudProcessing.key).toBool());
    choose(page->cloudTile()->control(), 1);
    EXPECT_EQ(dialog(), nullptr);
    EXPECT_TRUE(stored(prefs::captureCloudProcessing.key).toBool());
}

TEST_F(SettingsAiTest, SectionsFollowWhereNotesAreProcessed) {
    open();
    // Cloud comes first because the setting starts off: both passes then make a real change on the
    // open page, so rows have to appear and disappear again, not merely start out right.
    for (const bool cloud : {true, false}) {
        SCOPED_TRACE(cloud ? "cloud" : "on device");
        settings()->setCloudProcessingEnabled(cloud);
        EXPECT_EQ(shown(page->modeTile()), cloud);
        EXPECT_EQ(shown(page->speakersTile()), cloud);
        EXPECT_EQ(shown(page->languageModelRow()), !cloud);
        EXPECT_EQ(shown(page->backendTile()), !cloud);
        EXPECT_TRUE(shown(page->asrTile()));
    }
}

// Index 0 is Speed and 1 is Accuracy. The control shows the mode in effect, not the stored one:
// with speaker detection on it reads 0 although "accuracy" is stored, and it returns to 1 as soon
// as detection goes off.
TEST_F(SettingsAiTest, SpeakerDetectionLocksTheModeOnSpeedAndKeepsTheStoredOne) {
    store(prefs::captureCloudProcessing.key, true);
    store(prefs::captureCloudAsrMode.key, "accuracy");
    store(prefs::captureDetectSpeakers.key, true);
    open();
    EXPECT_EQ(page->modeTile()->control()->selected(), 0);
    EXPECT_FALSE(page->modeTile()->control()->isControlEnabled());
    EXPECT_EQ(page->modeTile()->subtitle(), "Must use Speed mode while speaker detection is on.");
    choose(page->speakersTile()->control(), 0);
    EXPECT_EQ(page->modeTile()->control()->selected(), 1);
    EXPECT_TRUE(page->modeTile()->control()->isControlEnabled());
    // The lock is display only: the forced Speed mode must not be written back, or the person's
    // own choice would be lost when the lock ends.
    EXPECT_EQ(stored(prefs::captureCloudAsrMode.key).toString(), "accuracy");
}

// The transcription row shows only while no download runs or has failed.
TEST_F(SettingsAiTest, TranscriptionRowsFollowTheDownload) {
    open();
    EXPECT_TRUE(shown(page->downloadTranscriptionRow()));
    EXPECT_FALSE(shown(page->transcriptionRow()));
    EXPECT_EQ(page->downloadTranscriptionRow()->tone(), TextTone::accent);

    page->downloadTranscriptionRow()->click();
    // A held fetch cannot finish until release fires, so the checks that follow see a download
    // that is certainly still running. Both rows are hidden then and the banner stands in for
    // them.
    waitUntil([&] { return fetcher->held > 0; });
    EXPECT_FALSE(shown(page->downloadTranscriptionRow()));
    EXPECT_FALSE(shown(page->transcriptionRow()));
    EXPECT_TRUE(page->banner()->isVisibleTo(page));
    fetcher->release.fire();
    waitUntil([&] { return shown(page->transcriptionRow()); });
    EXPECT_EQ(page->transcriptionRow()->subtitle(),
              "Installed · Transcribe on-device. Click to remove (~150 MB).");

    // A cancelled language-model download brings the row back.
    const std::optional<LlmModel> previous = settings()->state().selectedLlm;
    settings()->setSelectedLlm(LlmModel::e4b);
    // Started without awaiting it, so that the test can go on and cancel the download while its
    // fetch is held.
    runDetached(downloads()->downloadLanguageModel(previous));
    waitUntil([&] { return fetcher->held > 0; });
    EXPECT_FALSE(shown(page->transcriptionRow()));
    downloads()->cancelLanguageDownload();
    // The cancel was requested while the fetch was held. Firing the release lets that fetch
    // return, and the wait then sees the status settle on canceled.
    fetcher->release.fire();
    waitUntil([&] { return downloads()->state().status == ModelDownloadStatus::canceled; });
    // Gives the page a turn of the event loop to follow the new status before its row is read.
    QTest::qWait(10);
    EXPECT_TRUE(shown(page->transcriptionRow()));
}

// Files in place that the program refuses (the load check of a new download failed) are not
// called installed, and the banner names them.
TEST_F(SettingsAiTest, ModelFilesThatDoNotLoadAreNotCalledInstalled) {
    const QString speech = speechModelPath(asrModelName(AsrModel::base));
    const QString language = desktopLlmPath(llmSpec(LlmModel::e2b).fileName);
    // Both files exist and have a recorded download, so presence and record alone would count them
    // as installed. The refusal by the load probe is what makes the difference.
    for (const QString& path : {speech, language}) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        testing::writeFileBytes(path, "random bytes");
        testing::recordModelDownload(path);
    }
    // Set before open(), because availability is worked out while the page opens.
    loadProbe->refused = {"ggml-base.bin", llmSpec(LlmModel::e2b).fileName};
    open();
    EXPECT_FALSE(shown(page->transcriptionRow()));
    EXPECT_TRUE(shown(page->downloadTranscriptionRow()));
    EXPECT_EQ(page->languageModelRow()->subtitle(), "Gemma4 E2B · not downloaded");
    // open() does not wait for this entry, and valueOrNull() has a list to look into once it has
    // settled.
    waitForEntry(installedLlmsProvider);
    EXPECT_TRUE(container.read(installedLlmsProvider).valueOrNull()->isEmpty());
    auto* banner = static_cast<ModelDownloadBanner*>(page->banner());
    // The banner's model can arrive later than the rows, so its kind is awaited before its text is
    // compared.
    waitUntil([&] { return banner->model().kind == ModelDownloadBannerModel::Kind::unusable; });
    EXPECT_EQ(banner->model().text,
              "Model files ggml-base.bin and " + llmSpec(LlmModel::e2b).fileName + " can’t be used.");
    // Refusing a file does not delete it.
    EXPECT_TRUE(QFile::exists(speech));
}

TEST_F(SettingsAiTest, PickingAModelSwitchesWhenPresentAndOtherwiseOffersItsDownload) {
    // installTranscriptModel() takes no model argument, so small is selected around the call and
    // base is selected again afterwards. The page then opens on base with small already present.
    settings()->setAsrModel(AsrModel::small);
    installTranscriptModel();
    settings()->setAsrModel(AsrModel::base);
    open();
    // Counted before the first pick, so the check after "Not now" proves that declining started no
    // fetch.
    const int fetches = int(fetcher->calls.size());

    choose(page->asrTile()->control(), 2);  // Large: missing
    ASSERT_NE(dialog(), nullptr);
    answer("dialog-cancel");  // "Not now"
    EXPECT_EQ(settings()->state().asrModel, AsrModel::base);
    EXPECT_EQ(page->asrTile()->control()->selected(), 0);
    EXPECT_EQ(int(fetcher->calls.size()), fetches);

    choose(page->asrTile()->control(), 1);  // Small: present
    EXPECT_EQ(dialog(), nullptr);
    EXPECT_EQ(stored(prefs::captureAsrModel.key).toString(), "small");

    choose(page->asrTile()->control(), 2);
    answer("dialog-confirm");  // "Download"
    // The confirmed choice is stored at once, while the download is still held, and not when the
    // files arrive.
    EXPECT_EQ(stored(prefs::captureAsrModel.key).toString(), "largeTurbo");
    waitUntil([&] { return fetcher->held > 0; });
    EXPECT_EQ(downloads()->state().status, ModelDownloadStatus::downloading);
    // No GPU transcription here: the Large warning shows.
    EXPECT_EQ(
        page->asrTile()->subtitle(),
        "Large is the most accurate model, but very slow on the CPU. Turn on GPU usage below for improved "
        "performance.");
}

TEST_F(SettingsAiTest, RemovingTheTranscriptionModelDiscardsOnlyAnOnDeviceCapture) {
    struct Case {
        const char* name;
        bool busyOnDevice;
        QString confirm;
        bool destructive;
        bool discards;
    };
    const Case cases[] = {
        {"no capture, or a cloud capture", false, "Remove", false, false},
        {"an on-device capture", true, "Discard & remove", true, true},
    };
    // Each pass installs the model again because the one before removed it, and resets the
    // discarded flag because the fixture keeps it between passes.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        installTranscriptModel();
        captureRunning(c.busyOnDevice);
        discarded = false;
        open();
        page->transcriptionRow()->click();
        // Time for the dialog to open before its button label and style are read.
        QTest::qWait(20);
        EXPECT_EQ(confirmButton(), std::make_pair(c.confirm, c.destructive));
        answer("dialog-confirm");
        waitUntil([&] { return shown(page->downloadTranscriptionRow()); });
        EXPECT_EQ(discarded, c.discards);
        // Each pass builds its own page, so the old one is deleted here; the pointer dangles until
        // the next open() sets it.
        delete page;
    }
}

// Index 0 is CPU and 1 is GPU. E4B forces the control to 0 and disables it, while the stored
// backend stays gpu, so going back to a model that can use the GPU needs no new choice.
TEST_F(SettingsAiTest, TheLargerGemmaRunsOnTheCpuAndKeepsTheStoredBackend) {
    open();
    EXPECT_EQ(page->languageModelRow()->subtitle(), "Gemma4 E2B · not downloaded");
    EXPECT_EQ(page->backendTile()->control()->selected(), 1);
    settings()->setSelectedLlm(LlmModel::e4b);
    QTest::qWait(20);
    EXPECT_EQ(page->backendTile()->control()->selected(), 0);
    EXPECT_FALSE(page->backendTile()->control()->isControlEnabled());
    EXPECT_EQ(page->backendTile()->subtitle(), "Gemma4 E4B runs on the CPU only.");
    // A pick on the disabled control is answered with a toast and leaves the setting alone.
    choose(page->backendTile()->control(), 1);
    EXPECT_EQ(visibleToast(), "GPU processing unavailable for this model.");
    EXPECT_EQ(settings()->state().gemmaBackend, GemmaBackend::gpu);

    // The model arrives while the page is open, and the row follows without being rebuilt.
    installLanguageModel(LlmModel::e4b);
    EXPECT_EQ(page->languageModelRow()->subtitle(), "Gemma4 E4B · installed");
}

}  // namespace
}  // namespace vellis
