#pragma once

#include "features/settings/kit/SettingsPage.h"
#include "features/shell/update/UpdateResult.h"

#include <QCoro/QCoroTask>
#include <QUrl>

#include <optional>

namespace vellis {

class EntryWatch;
class SettingsActionRow;
class SettingsInfoRow;
class SettingsPip;

// The program's version and platform, the website's questions, and the update check. What it
// learns (the version, a check of its own, whether a check runs) lives only while it is shown.
class SettingsAboutScreen : public SettingsPage {
    Q_OBJECT
public:
    SettingsAboutScreen(ProviderContainer& container, bool inPane, QWidget* parent = nullptr);

    SettingsInfoRow* versionRow() const { return _version; }
    SettingsInfoRow* platformRow() const { return _platform; }
    SettingsActionRow* faqRow() const { return _faq; }
    SettingsActionRow* updateRow() const { return _update; }
    bool updatePipShown() const;

private:
    void refresh();
    QCoro::Task<> readVersion();
    QCoro::Task<> readInstallSource();
    QCoro::Task<> handleUpdateTap();
    void launch(const QUrl& address);

    EntryWatch* _watch;
    SettingsInfoRow* _version;
    SettingsInfoRow* _platform;
    SettingsActionRow* _faq;
    SettingsActionRow* _update;
    SettingsPip* _pip;

    std::optional<UpdateResult> _lastResult;
    bool _checking = false;
    bool _websiteInstall = false;
};

}  // namespace vellis
