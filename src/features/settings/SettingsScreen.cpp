#include "features/settings/SettingsScreen.h"

#include "base/framework/RunDetached.h"
#include "features/account/providers/AccountProviders.h"
#include "features/settings/SettingsTexts.h"
#include "features/settings/kit/EntryWatch.h"
#include "features/settings/kit/SettingsPip.h"
#include "features/settings/kit/SettingsRows.h"
#include "features/shell/OpenHelpers.h"
#include "features/shell/update/UpdateNudgeController.h"

namespace vellis {

using namespace settingstexts;

SettingsScreen::SettingsScreen(ProviderContainer& container, QWidget* parent)
    : SettingsPage(container, settings, false, parent),
      _watch(new EntryWatch(container, [this] { refresh(); }, this)) {
    const auto row = [this](const QString& title, const QString& subtitle, SettingsPane pane,
                            QWidget* trailing = nullptr) {
        auto* made =
            settingsActionRow(title, [this, pane] { open(pane); }, subtitle, TextTone::ink, trailing);
        addRow(made);
        return made;
    };
    row(general, generalSubtitle, SettingsPane::general);
    _account = row(accountAndSync, QString(), SettingsPane::account);
    row(aiAndModels, aiSubtitle, SettingsPane::ai);
    row(capture, captureSubtitle, SettingsPane::capture);
    _feedback = row(sendFeedback, feedbackSubtitle, SettingsPane::feedback);
    _aboutPip = new SettingsPip();
    _about = row(about, aboutSubtitle, SettingsPane::about, _aboutPip);
    refresh();
}

void SettingsScreen::open(SettingsPane pane) {
    runDetached(openSettingsPane(this, container(), pane));
}

void SettingsScreen::refresh() {
    const AccountState account = _watch->holder(accountControllerProvider)->state();
    // Before the keychain was read the person counts as signed out.
    const bool signedIn = account.status == AccountStatus::signedIn;
    if (signedIn) {
        _account->setSubtitle(account.email.isEmpty() ? settingstexts::signedIn : account.email);
    } else {
        _account->setSubtitle(signInForSync);
    }
    _feedback->setVisible(signedIn);
    _aboutPip->setVisible(_watch->holder(updateNudgeControllerProvider)->state().showHint);
}

bool SettingsScreen::aboutPipShown() const {
    return !_aboutPip->isHidden();
}

}  // namespace vellis
