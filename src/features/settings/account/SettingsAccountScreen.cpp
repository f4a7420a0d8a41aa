#include "features/settings/account/SettingsAccountScreen.h"

#include "base/framework/RunDetached.h"
#include "core/sync/SyncApiException.h"
#include "features/account/AccountScreens.h"
#include "features/account/providers/AccountProviders.h"
#include "features/account/providers/AudioBackupProvider.h"
#include "features/account/providers/SyncProviders.h"
#include "features/notes/NoteScreens.h"
#include "features/settings/SettingsTexts.h"
#include "features/settings/account/AccountPageClock.h"
#include "features/settings/account/SyncSubtitles.h"
#include "features/settings/kit/EntryWatch.h"
#include "features/settings/kit/SettingsRows.h"
#include "features/shell/OpenHelpers.h"
#include "router/AppRouterProvider.h"
#include "ui/widgets/Dialogs.h"
#include "ui/widgets/Toast.h"

#include <QPointer>

namespace vellis {

using namespace settingstexts;

namespace {

// Holds the controller for as long as the pass it asked for runs.
QCoro::Task<> runSyncNow(std::shared_ptr<SyncController> sync) {
    co_await sync->syncNow();
}

}  // namespace

SettingsAccountScreen::SettingsAccountScreen(ProviderContainer& container, bool inPane, QWidget* parent)
    : SettingsPage(container, accountAndSync, inPane, parent),
      _watch(new EntryWatch(container, [this] { refresh(); }, this)) {
    const auto pushRoute = [owner = &container](Destination destination) {
        return [owner, destination] { owner->read(appRouterProvider)->push(destination); };
    };
    addRow(settingsSectionLabel(syncSection));
    // Sign-in and deletion cover the window, also in the wide layout.
    _setUp = settingsActionRow(setUpSync, pushRoute(SignInScreenArgs{}), setUpSyncSubtitle, TextTone::accent);
    addRow(_setUp);

    _account = settingsInfoRow(accountLabel, QString());
    _sync = settingsActionRow(syncNow, [this] { startSyncPass(); }, QString(), TextTone::ink);
    _changePassword = settingsActionRow(
        changePassword, [this] { openChangePassword(); }, changePasswordSubtitle, TextTone::ink);
    _recoveryKey = settingsActionRow(
        recoveryKey, [this] { runDetached(confirmRegenerate()); }, recoveryKeySubtitle, TextTone::ink);
    _signOut =
        settingsActionRow(signOut, [this] { runDetached(confirmSignOut()); }, signOutSubtitle, TextTone::ink);
    _recordings = settingsInfoRow(recordings, backupUpToDate);
    _delete = settingsActionRow(deleteAccount, pushRoute(DeleteAccountScreenArgs{}), deleteAccountSubtitle,
                                TextTone::destructive);
    _signedInRows = {_account,        _sync,
                     _changePassword, _recoveryKey,
                     _signOut,        settingsSectionLabel(audioBackupSection),
                     _recordings,     settingsSectionLabel(dataDeletionSection),
                     _delete};
    for (QWidget* row : _signedInRows) addRow(row);
    refresh();
}

void SettingsAccountScreen::refresh() {
    const AccountState account = _watch->holder(accountControllerProvider)->state();
    // Before the keychain was read the person counts as signed out.
    const bool signedIn = account.status == AccountStatus::signedIn;
    const SyncStatus sync = _watch->holder(syncControllerProvider)->state();
    _setUp->setVisible(!signedIn);
    for (QWidget* row : _signedInRows) row->setVisible(signedIn);
    if (!signedIn) return;

    _account->setValue(account.email);
    _sync->setTitle(sync.phase == SyncPhase::syncing ? syncing : syncNow);
    _sync->setTone(sync.phase == SyncPhase::error ? TextTone::accent : TextTone::ink);
    // Read when the page builds or a watched value changes; no timer moves it on.
    _sync->setSubtitle(syncSubtitle(sync, container().read(accountPageClockProvider)->nowLocal()));
    _recordings->setValue(recordingsBackupText(_watch->holder(audioBackupControllerProvider)->state().phase));
}

// A pass already running is asked for one more.
void SettingsAccountScreen::startSyncPass() {
    runDetached(runSyncNow(container().read(syncControllerProvider)));
}

void SettingsAccountScreen::openChangePassword() {
    runDetached(openSettingsPane(this, container(), SettingsPane::changePassword, true));
}

QCoro::Task<> SettingsAccountScreen::confirmSignOut() {
    QPointer<SettingsAccountScreen> self(this);
    const auto sync = container().read(syncControllerProvider);
    const auto account = container().read(accountControllerProvider);
    const auto router = container().read(appRouterProvider);
    const std::optional<bool> answer =
        co_await showConfirmDialog(this, signOutTitle, signOutMessage, signOut, kittexts::cancel, false);
    if (answer != true || !self) co_return;
    // False also when the push failed: unsent changes may remain.
    const bool fullySynced = co_await sync->isFullySynced();
    if (!fullySynced) {
        if (!self) co_return;
        const std::optional<bool> anyway = co_await showConfirmDialog(
            this, notBackedUpTitle, notBackedUpMessage, signOutAnyway, kittexts::cancel, true);
        if (anyway != true) co_return;
    }
    co_await account->signOut();
    if (!self) co_return;
    router->go(LibraryScreenArgs{});
    showVellisToast(signedOutToast);
}

QCoro::Task<> SettingsAccountScreen::confirmRegenerate() {
    QPointer<SettingsAccountScreen> self(this);
    const auto account = container().read(accountControllerProvider);
    const auto router = container().read(appRouterProvider);
    const std::optional<bool> answer = co_await showConfirmDialog(this, regenerateTitle, regenerateMessage,
                                                                  generate, kittexts::cancel, false);
    if (answer != true || !self) co_return;
    QString newKey;
    std::optional<QString> failure;
    try {
        newKey = co_await account->regenerateRecoveryKey();
    } catch (const SyncApiException& error) {
        // The old key stays in force.
        failure = error.statusCode() == 0 ? networkError : regenerateFailed;
    }
    if (!self) co_return;
    if (failure) {
        showVellisToast(*failure);
        co_return;
    }
    // The key travels only inside the typed destination, never as text in a location.
    router->push(RecoveryKeyScreenArgs{newKey, RecoveryKeyFlow::regenerate});
}

}  // namespace vellis
