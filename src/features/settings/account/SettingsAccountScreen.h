#pragma once

#include "features/settings/kit/SettingsPage.h"

#include <QCoro/QCoroTask>

namespace vellis {

class EntryWatch;
class SettingsActionRow;
class SettingsInfoRow;
class SettingsSectionLabel;

// Where a signed-out person sets up sync, and where a signed-in one sees the account, runs a sync
// pass, changes the password, replaces the recovery key, signs out, sees the recordings backup and
// deletes the account. It keeps nothing: the flows belong to the account and sync controllers and
// to the account pages.
class SettingsAccountScreen : public SettingsPage {
    Q_OBJECT
public:
    SettingsAccountScreen(ProviderContainer& container, bool inPane, QWidget* parent = nullptr);

    SettingsActionRow* setUpRow() const { return _setUp; }
    SettingsInfoRow* accountRow() const { return _account; }
    SettingsActionRow* syncRow() const { return _sync; }
    SettingsActionRow* changePasswordRow() const { return _changePassword; }
    SettingsActionRow* recoveryKeyRow() const { return _recoveryKey; }
    SettingsActionRow* signOutRow() const { return _signOut; }
    SettingsInfoRow* recordingsRow() const { return _recordings; }
    SettingsActionRow* deleteRow() const { return _delete; }

private:
    void refresh();
    void startSyncPass();
    void openChangePassword();
    QCoro::Task<> confirmSignOut();
    QCoro::Task<> confirmRegenerate();

    EntryWatch* _watch;
    SettingsActionRow* _setUp;
    // Shown only while signed in.
    QList<QWidget*> _signedInRows;
    SettingsInfoRow* _account;
    SettingsActionRow* _sync;
    SettingsActionRow* _changePassword;
    SettingsActionRow* _recoveryKey;
    SettingsActionRow* _signOut;
    SettingsInfoRow* _recordings;
    SettingsActionRow* _delete;
};

}  // namespace vellis
