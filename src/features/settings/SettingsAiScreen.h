#pragma once

#include "core/pipeline/speech/AsrModel.h"
#include "features/settings/kit/SettingsPage.h"

#include <QCoro/QCoroTask>

namespace vellis {

class EntryWatch;
class SettingsActionRow;
class SettingsChoiceTile;
class SettingsSectionLabel;

// Where notes are transcribed and shaped, and the on-device models: cloud processing with its
// mode and speaker detection, the transcription model (choice, download, removal), the language
// model (through the picker) and where it runs. Every control writes through its controller at once.
class SettingsAiScreen : public SettingsPage {
    Q_OBJECT
public:
    SettingsAiScreen(ProviderContainer& container, bool inPane, QWidget* parent = nullptr);

    SettingsChoiceTile* cloudTile() const { return _cloud; }
    SettingsChoiceTile* modeTile() const { return _mode; }
    SettingsChoiceTile* speakersTile() const { return _speakers; }
    QWidget* banner() const { return _banner; }
    SettingsActionRow* transcriptionRow() const { return _installed; }
    SettingsActionRow* downloadTranscriptionRow() const { return _download; }
    SettingsChoiceTile* asrTile() const { return _asr; }
    SettingsActionRow* languageModelRow() const { return _llm; }
    SettingsChoiceTile* backendTile() const { return _backend; }

private:
    void refresh();
    QCoro::Task<> enableCloud();
    QCoro::Task<> pickAsr(AsrModel model);
    QCoro::Task<> confirmDeleteTranscript();

    EntryWatch* _watch;
    SettingsChoiceTile* _cloud;
    SettingsChoiceTile* _mode;
    SettingsChoiceTile* _speakers;
    QWidget* _banner;
    SettingsActionRow* _installed;
    SettingsActionRow* _download;
    SettingsChoiceTile* _asr;
    SettingsSectionLabel* _shaping;
    SettingsActionRow* _llm;
    SettingsChoiceTile* _backend;
};

}  // namespace vellis
