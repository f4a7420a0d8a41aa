#include "features/settings/SettingsCaptureScreen.h"

#include "base/framework/EventLog.h"
#include "base/framework/RunDetached.h"
#include "base/framework/VellisError.h"
#include "features/capture/downloads/ModelDownloadBanner.h"
#include "features/capture/downloads/ModelDownloadController.h"
#include "features/capture/downloads/ModelDownloadPrompts.h"
#include "features/capture/microphone/InputDevicesProvider.h"
#include "features/capture/providers/ModelProviders.h"
#include "features/capture/settings/CaptureSettingsController.h"
#include "features/settings/SettingsTexts.h"
#include "features/settings/kit/DownloadBannerSlot.h"
#include "features/settings/kit/EntryWatch.h"
#include "features/settings/kit/SettingsControls.h"
#include "features/settings/kit/SettingsRows.h"
#include "features/settings/kit/SettingsSliderTile.h"
#include "features/shell/OpenHelpers.h"
#include "ui/theme/VellisIcons.h"
#include "ui/widgets/SheetMenu.h"
#include "ui/widgets/VellisSegmented.h"

#include <QPointer>

#include <cmath>

namespace vellis {

using namespace settingstexts;

QString recordingLengthLabel(int seconds) {
    const int hours = seconds / 3600;
    const int minutes = (seconds % 3600) / 60;
    if (hours == 0) return QStringLiteral("%1m").arg(minutes);
    if (minutes == 0) return QStringLiteral("%1h").arg(hours);
    return QStringLiteral("%1h %2m").arg(hours).arg(minutes);
}

namespace {

// On only while the preview is on and the transcription model is present; while the model's
// availability loads or has failed, it counts as missing.
bool livePreviewShown(ProviderContainer& container, const CaptureSettings& settings) {
    const AsyncValue<bool> available = container.read(transcriptModelsAvailableProvider);
    return settings.streamingPreview && available.hasValue() && *available.valueOrNull();
}

}  // namespace

SettingsCaptureScreen::SettingsCaptureScreen(ProviderContainer& container, bool inPane, QWidget* parent)
    : SettingsPage(container, capture, inPane, parent),
      _watch(new EntryWatch(container, [this] { refresh(); }, this)) {
    ProviderContainer* owner = &container;
    const auto settings = [owner] { return owner->read(captureSettingsProvider); };
    const CaptureSettings initial = settings()->state();

    addRow(settingsSectionLabel(captureSection));
    _style = settingsChoiceTile(
        defaultStyle, defaultStyleSubtitle,
        settingsSegmented({outlineStyle, proseStyle}, initial.defaultStyle == NoteStyle::outline ? 0 : 1,
                          [settings](int index) {
                              settings()->setDefaultStyle(index == 0 ? NoteStyle::outline : NoteStyle::prose);
                          },
                          {VellisIcons::bulletList(), VellisIcons::paragraph()}));
    addRow(_style);
    _summaries = settingsChoiceTile(generateSummaries, generateSummariesSubtitle,
                                    settingsOnOff(initial.generateSummaries, [settings](bool on) {
                                        settings()->setGenerateSummaries(on);
                                    }));
    addRow(_summaries);

    SettingsSliderTile::Options segment;
    segment.title = segmentLength;
    segment.subtitle = segmentLengthSubtitle;
    segment.stops = {double(CaptureSettings::minSegmentSeconds), double(CaptureSettings::maxSegmentSeconds),
                     5};
    segment.valueText = [](double seconds) { return QStringLiteral("%1s").arg(std::lround(seconds)); };
    segment.onChanged = [settings](double seconds) {
        settings()->setSegmentSeconds(int(std::lround(seconds)));
    };
    _segment = new SettingsSliderTile(std::move(segment));
    addRow(_segment);

    SettingsSliderTile::Options maximum;
    maximum.title = maximumRecordingLength;
    maximum.subtitle = maximumRecordingSubtitle;
    maximum.stops = {double(CaptureSettings::minRecordingLimitSeconds),
                     double(CaptureSettings::maxRecordingLimitSeconds), 11};
    maximum.valueText = [](double seconds) { return recordingLengthLabel(int(std::lround(seconds))); };
    maximum.onChanged = [settings](double seconds) {
        settings()->setMaxRecordingSeconds(int(std::lround(seconds)));
    };
    _maximum = new SettingsSliderTile(std::move(maximum));
    addRow(_maximum);

    _prompts = settingsActionRow(
        modelPrompts,
        [this] { runDetached(openSettingsPane(this, this->container(), SettingsPane::prompts, true)); },
        promptsRowSubtitle, TextTone::ink);
    addRow(_prompts);

    _live = settingsChoiceTile(liveTranscript, liveTranscriptSubtitle,
                               settingsOnOff(livePreviewShown(container, initial),
                                             [this](bool on) { runDetached(toggleLivePreview(on)); }));
    addRow(_live);
    _banner = new ModelDownloadBanner(container);
    addRow(new DownloadBannerSlot(_banner));

    _keepAudio = settingsChoiceTile(
        keepSourceAudio, keepSourceAudioSubtitle,
        settingsOnOff(initial.keepSourceAudio, [settings](bool on) { settings()->setKeepSourceAudio(on); }));
    addRow(_keepAudio);
    _microphone = settingsActionRow(
        microphone, [this] { runDetached(pickMicrophone(_microphone)); }, QString(), TextTone::ink);
    addRow(_microphone);
    refresh();
}

void SettingsCaptureScreen::refresh() {
    const CaptureSettings settings = _watch->holder(captureSettingsProvider)->state();
    _watch->async(transcriptModelsAvailableProvider);

    _style->control()->setSelected(settings.defaultStyle == NoteStyle::outline ? 0 : 1);
    _summaries->control()->setSelected(settings.generateSummaries ? 1 : 0);
    _segment->setValue(settings.segmentSeconds);
    _maximum->setValue(settings.maxRecordingSeconds);
    _live->control()->setSelected(livePreviewShown(container(), settings) ? 1 : 0);
    _keepAudio->control()->setSelected(settings.keepSourceAudio ? 1 : 0);
    _microphone->setSubtitle(microphoneSubtitle(settings.micDeviceLabel.value_or(systemDefault)));
}

// Turning the preview on needs the transcription model; without it the person is asked to download
// it, and the download turns the preview on when it completes.
QCoro::Task<> SettingsCaptureScreen::toggleLivePreview(bool on) {
    const auto settings = container().read(captureSettingsProvider);
    if (!on) {
        settings->setStreamingPreview(false);
        co_return;
    }
    const AsyncValue<bool> available = container().read(transcriptModelsAvailableProvider);
    if (available.hasValue() && *available.valueOrNull()) {
        settings->setStreamingPreview(true);
        co_return;
    }
    const auto downloads = container().read(modelDownloadControllerProvider);
    const std::optional<bool> answer =
        co_await showAsrModelDownloadPrompt(this, liveModelTitle, liveModelMessage);
    if (answer == true) runDetached(downloads->downloadTranscriptModels());
}

QCoro::Task<> SettingsCaptureScreen::pickMicrophone(QWidget* anchor) {
    QPointer<SettingsCaptureScreen> self(this);
    QPointer<QWidget> row(anchor);
    ProviderContainer* owner = &container();
    QList<InputDevice> devices;
    try {
        devices = co_await owner->future(inputDevicesProvider);
    } catch (const std::exception& error) {
        // A list that cannot be read offers the system default alone.
        EventLog::shared().log(QStringLiteral("settings.list-microphones-failed"), errorTypeName(error));
    }
    if (!self || !row || !row->isVisible()) co_return;
    const auto settings = owner->read(captureSettingsProvider);
    const std::optional<QString> stored = settings->state().micDeviceId;
    QList<SheetMenuItem> items;
    items.append(SheetMenuItem{VellisIcons::mic(), systemDefault,
                               [settings] { settings->setMicDevice(std::nullopt, std::nullopt); }, false,
                               !stored.has_value()});
    for (const InputDevice& device : devices) {
        const QString trimmed = device.label.trimmed();
        items.append(SheetMenuItem{
            VellisIcons::waveform(), trimmed.isEmpty() ? microphone : trimmed,
            [settings, id = device.id, label = device.label] { settings->setMicDevice(id, label); }, false,
            stored == device.id});
    }
    co_await showSheetMenu(row, items);
    // The next look lists the devices afresh.
    if (self) owner->invalidate(inputDevicesProvider);
}

}  // namespace vellis
