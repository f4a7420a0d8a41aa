/*
 * Exercises the capture settings page: choices, sliders, the live transcript switch, the
 * microphone menu and the way on to the prompts page. Each test builds the page with open() after
 * seeding settings, models or a scripted device list, acts on a tile or row, and compares the page
 * with what reached the preferences file. The microphone menu is read from the open dialog and
 * appears after an asynchronous device read, so tests wait for it.
 */
#include "features/settings/SettingsCaptureScreen.h"

#include "SettingsModelsFixture.h"
#include "features/capture/microphone/InputDevicesProvider.h"
#include "features/settings/SettingsScreens.h"
#include "features/settings/kit/SettingsHeader.h"
#include "features/settings/kit/SettingsRows.h"
#include "features/settings/kit/SettingsSliderTile.h"
#include "ui/widgets/SheetMenuPanel.h"

#include <QSlider>

#include <gtest/gtest.h>

namespace vellis {
namespace {

class SettingsCaptureTest : public testing::SettingsModelsFixture {
protected:
    SettingsCaptureScreen* open() {
        page = build<SettingsCaptureScreen>(SettingsPageScreenArgs{SettingsPane::capture, false});
        waitForEntry(transcriptModelsAvailableProvider);  // the model's availability arrives
        return page;
    }
    // Replaces the device list with a scripted one; std::nullopt makes the read fail. Call it
    // before the microphone menu is opened. The list is captured by value because the reads happen
    // long after this call has returned.
    void listDevices(std::optional<QList<InputDevice>> devices) {
        container.overrideWith(inputDevicesProvider,
                               std::function<QCoro::Task<QList<InputDevice>>(Ref&)>(
                                   [this, devices](Ref&) -> QCoro::Task<QList<InputDevice>> {
                                       // Counted before the suspension, so a read that goes on to
                                       // fail is counted too.
                                       ++deviceReads;
                                       // The delay makes both the list and the failure arrive
                                       // asynchronously, so the page really has to wait for them.
                                       co_await testing::suspendFor(10);
                                       if (!devices) throw VellisError("no devices");
                                       co_return *devices;
                                   }));
    }
    // Null while no dialog is open, and also when the open dialog holds no menu, so it can be
    // polled.
    SheetMenuPanel* menu() { return dialog() ? dialog()->findChild<SheetMenuPanel*>() : nullptr; }
    QStringList menuLabels() {
        QStringList labels;
        if (SheetMenuPanel* panel = menu())
            for (auto* entry : panel->entries()) labels << entry->text();
        return labels;
    }
    // The click starts a device read and the menu follows when that ends, which is why the panel
    // is awaited instead of looked up at once.
    void openMicrophoneMenu() {
        page->microphoneRow()->click();
        waitUntil([&] { return menu() != nullptr; });
    }

    SettingsCaptureScreen* page = nullptr;
    int deviceReads = 0;
};

// Each choice is compared twice: the file shows that it was saved, the control shows that the page
// took it up. For the style, index 1 is stored as "prose"; for the switches, 0 is stored as false.
TEST_F(SettingsCaptureTest, ChoicesWriteTheirSettingAtOnce) {
    open();
    EXPECT_EQ(page->header()->title(), "Capture");
    EXPECT_EQ(page->styleTile()->control()->selected(), 0);
    choose(page->styleTile()->control(), 1);
    EXPECT_EQ(stored(prefs::captureDefaultStyle.key).toString(), "prose");
    EXPECT_EQ(page->styleTile()->control()->selected(), 1);

    EXPECT_EQ(page->summariesTile()->control()->selected(), 1);
    choose(page->summariesTile()->control(), 0);
    EXPECT_EQ(stored(prefs::captureGenerateSummaries.key).toBool(), false);
    EXPECT_EQ(page->summariesTile()->control()->selected(), 0);

    choose(page->keepAudioTile()->control(), 0);
    EXPECT_EQ(stored(prefs::captureKeepSourceAudio.key).toBool(), false);
    EXPECT_EQ(page->keepAudioTile()->control()->selected(), 0);
}

TEST_F(SettingsCaptureTest, SlidersStoreEveryStopAndReadTheirLabels) {
    open();
    SettingsSliderTile* segment = page->segmentTile();
    EXPECT_EQ(segment->valueText(), "20s");
    EXPECT_EQ(segment->slider()->maximum(), 5);
    // A stop stands for 20 + 5 × stop seconds, so stop 1 stores 25 and the last, stop 5, stores
    // 45.
    for (const auto& [stop, text] : {std::pair{1, "25s"}, {5, "45s"}}) {
        segment->slider()->setValue(stop);
        EXPECT_EQ(stored(prefs::captureSegmentSeconds.key).toInt(), 20 + 5 * stop);
        EXPECT_EQ(segment->valueText(), text);
    }

    SettingsSliderTile* maximum = page->maximumTile();
    EXPECT_EQ(maximum->valueText(), "2h");
    EXPECT_EQ(maximum->slider()->maximum(), 11);
    // A stop stands for (stop + 1) half hours: stop 2 stores 1800 × 3 = 5400 seconds, shown as 1h
    // 30m. The slider starts on stop 3, so that stop is visited after others; setting a QSlider to
    // the value it already has signals no change and would test nothing.
    const std::pair<int, const char*> stops[] = {{0, "30m"}, {2, "1h 30m"}, {3, "2h"}, {11, "6h"}};
    for (const auto& [stop, text] : stops) {
        SCOPED_TRACE(text);
        maximum->slider()->setValue(stop);
        EXPECT_EQ(stored(prefs::captureMaxRecordingSeconds.key).toInt(), 1800 * (stop + 1));
        EXPECT_EQ(maximum->valueText(), QString(text));
    }
    // The label leaves out a part that is zero: 3600 gives "1h" with no minutes, 1800 gives "30m"
    // with no hours.
    for (const auto& [seconds, text] :
         {std::pair{5400, "1h 30m"}, {1800, "30m"}, {21600, "6h"}, {3600, "1h"}})
        EXPECT_EQ(recordingLengthLabel(seconds), QString(text));
}

// The preview is on only when both the setting and the model are there; turning it on without the
// model offers the download, which turns the preview on when it completes.
TEST_F(SettingsCaptureTest, LiveTranscriptWithoutTheModelAsksAndStoresNothing) {
    store(prefs::captureStreamingPreview.key, true);
    open();
    EXPECT_EQ(page->liveTile()->control()->selected(), 0);
    // A missing model alone raises no banner, even with the preview stored as on.
    EXPECT_FALSE(page->banner()->isVisibleTo(page));

    choose(page->liveTile()->control(), 1);
    ASSERT_NE(dialog(), nullptr);
    answer("dialog-cancel");  // "Not now"
    EXPECT_EQ(page->liveTile()->control()->selected(), 0);
    EXPECT_EQ(downloads()->state().status, ModelDownloadStatus::idle);

    // Cleared so that the later checks mean something: the stored value must stay false while the
    // download is held and turn true when it completes. Left at true, it would prove neither.
    settings()->setStreamingPreview(false);
    choose(page->liveTile()->control(), 1);
    answer("dialog-confirm");  // "Download"
    waitUntil([&] { return fetcher->held > 0; });
    EXPECT_EQ(downloads()->state().status, ModelDownloadStatus::downloading);
    EXPECT_FALSE(stored(prefs::captureStreamingPreview.key).toBool());
    EXPECT_EQ(page->liveTile()->control()->selected(), 0);
    EXPECT_TRUE(page->banner()->isVisibleTo(page));

    // Completion has to reach the switch through the model's availability and the setting, so the
    // control is awaited before the stored value is read.
    fetcher->release.fire();
    waitUntil([&] { return page->liveTile()->control()->selected() == 1; });
    EXPECT_TRUE(stored(prefs::captureStreamingPreview.key).toBool());
}

TEST_F(SettingsCaptureTest, LiveTranscriptWithTheModelSwitchesAtOnce) {
    installTranscriptModel();
    // The preview starts off, so the first choice below is a real change.
    settings()->setStreamingPreview(false);
    open();
    choose(page->liveTile()->control(), 1);
    EXPECT_EQ(dialog(), nullptr);
    EXPECT_TRUE(stored(prefs::captureStreamingPreview.key).toBool());
    EXPECT_EQ(page->liveTile()->control()->selected(), 1);
    choose(page->liveTile()->control(), 0);
    EXPECT_FALSE(stored(prefs::captureStreamingPreview.key).toBool());
}

TEST_F(SettingsCaptureTest, MicrophoneMenuOffersTheSystemDefaultFirstAndTrimmedLabels) {
    // One label has spaces around it and the other is nothing but spaces. Trimmed for the menu,
    // the first reads "USB Mic" and the second becomes empty, so "Microphone" stands in for it.
    listDevices(QList<InputDevice>{{"usb-1", "  USB Mic  "}, {"blank", "   "}});
    open();
    EXPECT_EQ(page->microphoneRow()->subtitle(), "System default. Choose which input device to record from.");
    openMicrophoneMenu();
    EXPECT_EQ(menuLabels(), (QStringList{"System default", "USB Mic", "Microphone"}));
    // Entry 0 is the system default, so entry 1 is the first device.
    menu()->entries()[1]->click();
    QTest::qWait(20);
    EXPECT_EQ(stored(prefs::captureMicDeviceId.key).toString(), "usb-1");
    // Trimming is for display; the label is stored just as the device reported it.
    EXPECT_EQ(stored(prefs::captureMicDeviceLabel.key).toString(), "  USB Mic  ");

    // Each look reads the devices afresh; "System default" removes both stored values.
    openMicrophoneMenu();
    // Two openings, two reads: the page itself reads no devices when it opens, and the first list
    // is not reused.
    EXPECT_EQ(deviceReads, 2);
    menu()->entries()[0]->click();
    QTest::qWait(20);
    // Asks whether the key exists, since a value that was emptied and one that was removed could
    // look alike when read.
    EXPECT_FALSE(isStored(prefs::captureMicDeviceId.key));
    EXPECT_FALSE(isStored(prefs::captureMicDeviceLabel.key));
    EXPECT_EQ(page->microphoneRow()->subtitle(), "System default. Choose which input device to record from.");
}

// The failure reaches the event log once; the person only sees the shorter menu.
TEST_F(SettingsCaptureTest, ADeviceListThatCannotBeReadOffersOnlyTheSystemDefault) {
    listDevices(std::nullopt);
    open();
    // The log is shared beyond this test, so the check is on growth by one and not on a total.
    const qsizetype logged = testing::sharedLogDetails("settings.list-microphones-failed").size();
    openMicrophoneMenu();
    EXPECT_EQ(menuLabels(), QStringList{"System default"});
    const QStringList details = testing::sharedLogDetails("settings.list-microphones-failed");
    ASSERT_EQ(details.size(), logged + 1);
    // What is logged is the kind of error, without its message "no devices".
    EXPECT_EQ(details.last(), "VellisError");
}

TEST_F(SettingsCaptureTest, ModelPromptsStacksAboveTheCapturePageInThePane) {
    // The pane must already hold the capture page, because the prompts page is stacked on whatever
    // is there. The page is then built with its second argument true, unlike in open().
    container.read(settingsPaneProvider)->open(SettingsPane::capture);
    page = build<SettingsCaptureScreen>(SettingsPageScreenArgs{SettingsPane::capture, true});
    page->promptsRow()->click();
    QTest::qWait(10);
    EXPECT_EQ(panes(), (std::vector{SettingsPane::capture, SettingsPane::prompts}));
}

}  // namespace
}  // namespace vellis
