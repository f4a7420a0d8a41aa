#pragma once

#include "features/settings/kit/SettingsPage.h"
#include "features/shell/SettingsPane.h"

namespace vellis {

class EntryWatch;
class SettingsActionRow;
class SettingsPip;

// The settings hub: one row per settings page. Always the routed frame, also when the shell shows
// it in the wide layout's list column. It follows the account state and the update nudge's hint.
class SettingsScreen : public SettingsPage {
    Q_OBJECT
public:
    explicit SettingsScreen(ProviderContainer& container, QWidget* parent = nullptr);

    SettingsActionRow* accountRow() const { return _account; }
    SettingsActionRow* feedbackRow() const { return _feedback; }
    SettingsActionRow* aboutRow() const { return _about; }
    bool aboutPipShown() const;

private:
    void refresh();
    void open(SettingsPane pane);

    EntryWatch* _watch;
    SettingsActionRow* _account;
    SettingsActionRow* _feedback;
    SettingsActionRow* _about;
    SettingsPip* _aboutPip;
};

}  // namespace vellis
