#pragma once

#include "features/settings/kit/SettingsPage.h"

#include <QCoro/QCoroTask>

namespace vellis {

class EntryWatch;
class SettingsActionRow;
class SettingsChoiceTile;
class SettingsSliderTile;

// "<h>h <m>m" for a recording limit: "30m", "1h", "1h 30m".
QString recordingLengthLabel(int seconds);

// How a recording becomes a note: style, summaries, segment and recording lengths, the live
// transcript, keeping the recording, the microphone, and the way to the model prompts. Every
// control writes through the capture settings at once.
class SettingsCaptureScreen : public SettingsPage {
    Q_OBJECT
public:
    SettingsCaptureScreen(ProviderContainer& container, bool inPane, QWidget* parent = nullptr);

    SettingsChoiceTile* styleTile() const { return _style; }
    SettingsChoiceTile* summariesTile() const { return _summaries; }
    SettingsSliderTile* segmentTile() const { return _segment; }
    SettingsSliderTile* maximumTile() const { return _maximum; }
    SettingsActionRow* promptsRow() const { return _prompts; }
    SettingsChoiceTile* liveTile() const { return _live; }
    QWidget* banner() const { return _banner; }
    SettingsChoiceTile* keepAudioTile() const { return _keepAudio; }
    SettingsActionRow* microphoneRow() const { return _microphone; }

private:
    void refresh();
    QCoro::Task<> toggleLivePreview(bool on);
    QCoro::Task<> pickMicrophone(QWidget* anchor);

    EntryWatch* _watch;
    SettingsChoiceTile* _style;
    SettingsChoiceTile* _summaries;
    SettingsSliderTile* _segment;
    SettingsSliderTile* _maximum;
    SettingsActionRow* _prompts;
    SettingsChoiceTile* _live;
    QWidget* _banner;
    SettingsChoiceTile* _keepAudio;
    SettingsActionRow* _microphone;
};

}  // namespace vellis
