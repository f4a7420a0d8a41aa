#include "features/settings/SettingsAboutScreen.h"

#include "base/framework/EventLog.h"
#include "base/framework/PlatformName.h"
#include "base/framework/RunDetached.h"
#include "base/framework/VellisError.h"
#include "core/sync/InstallInfo.h"
#include "features/settings/AboutServices.h"
#include "features/settings/SettingsTexts.h"
#include "features/settings/kit/EntryWatch.h"
#include "features/settings/kit/SettingsPip.h"
#include "features/settings/kit/SettingsRows.h"
#include "features/shell/update/UpdateNudgeController.h"
#include "features/shell/update/UpdateService.h"
#include "ui/widgets/Toast.h"

#include <QPointer>

namespace vellis {

using namespace settingstexts;

namespace {

bool isAvailable(const std::optional<UpdateResult>& result) {
    return result && result->state == UpdateState::available;
}

QString subtitleFor(const std::optional<UpdateResult>& shown) {
    if (!shown) return clickToCheck;
    switch (shown->state) {
        case UpdateState::available:
            return versionAvailable(shown->version.value_or(QString()));
        case UpdateState::upToDate:
            return upToDate;
        case UpdateState::failed:
            return checkFailed;
        case UpdateState::unsupported:
            return checksUnsupported;
    }
    return clickToCheck;
}

}  // namespace

SettingsAboutScreen::SettingsAboutScreen(ProviderContainer& container, bool inPane, QWidget* parent)
    : SettingsPage(container, about, inPane, parent),
      _watch(new EntryWatch(container, [this] { refresh(); }, this)) {
    addRow(settingsSectionLabel(vellis));
    _version = settingsInfoRow(version, versionUnread);
    addRow(_version);
    _platform = settingsInfoRow(platform, currentPlatform().display);
    addRow(_platform);
    _faq = settingsActionRow(faq, [this] { launch(websiteFaqUrl()); }, faqSubtitle, TextTone::ink);
    addRow(_faq);
    addRow(settingsSectionLabel(updates));
    _pip = new SettingsPip();
    _update = settingsActionRow(
        checkForUpdates, [this] { runDetached(handleUpdateTap()); }, clickToCheck, TextTone::ink, _pip);
    addRow(_update);
    refresh();
    runDetached(readVersion());
    runDetached(readInstallSource());
}

bool SettingsAboutScreen::updatePipShown() const {
    return !_pip->isHidden();
}

void SettingsAboutScreen::refresh() {
    const UpdateNudgeState nudge = _watch->holder(updateNudgeControllerProvider)->state();
    const bool nudgeSaysAvailable = _websiteInstall && isAvailable(nudge.result);
    const std::optional<UpdateResult>& shown = _websiteInstall ? nudge.result : _lastResult;
    const bool highlighted = nudgeSaysAvailable || isAvailable(_lastResult);

    if (_checking) {
        _update->setTitle(checkForUpdates);
    } else if (nudgeSaysAvailable) {
        _update->setTitle(downloadUpdate);
    } else if (isAvailable(_lastResult)) {
        _update->setTitle(updateAvailable);
    } else {
        _update->setTitle(checkForUpdates);
    }
    _update->setSubtitle(_checking ? checkingForUpdates : subtitleFor(shown));
    _update->setTone(highlighted ? TextTone::accent : TextTone::ink);
    _pip->setVisible(nudgeSaysAvailable);
}

// A version that cannot be read stays "…".
QCoro::Task<> SettingsAboutScreen::readVersion() {
    QPointer<SettingsAboutScreen> self(this);
    const auto services = container().read(aboutServicesProvider);
    BundleInfo bundle;
    try {
        bundle = co_await services->readBundle();
    } catch (const std::exception& error) {
        EventLog::shared().log(QStringLiteral("settings.read-version-failed"), errorTypeName(error));
        co_return;
    }
    if (!self) co_return;
    _version->setValue(
        QStringLiteral("%1 (%2)").arg(bundle.version).arg(normalizedBuildOf(bundle.buildNumber)));
}

QCoro::Task<> SettingsAboutScreen::readInstallSource() {
    QPointer<SettingsAboutScreen> self(this);
    const auto services = container().read(aboutServicesProvider);
    const bool website = co_await services->websiteReroute();
    if (!self || !website) co_return;
    _websiteInstall = true;
    refresh();
}

QCoro::Task<> SettingsAboutScreen::handleUpdateTap() {
    if (_checking) co_return;
    QPointer<SettingsAboutScreen> self(this);
    if (_websiteInstall) {
        const auto nudge = container().read(updateNudgeControllerProvider);
        if (isAvailable(nudge->state().result)) {
            launch(websiteDownloadUrl());
            co_return;
        }
        _checking = true;
        refresh();
        co_await nudge->recheck();
        if (!self) co_return;
        _checking = false;
        refresh();
        co_return;
    }
    // An install governed by a store, or a tap before the install source is known.
    _checking = true;
    refresh();
    const auto service = container().read(updateServiceProvider);
    const UpdateResult result = co_await service->check();
    if (!self) co_return;
    _lastResult = result;
    _checking = false;
    refresh();
}

void SettingsAboutScreen::launch(const QUrl& address) {
    const bool opened = container().read(aboutServicesProvider)->links->open(address);
    if (!opened) showVellisToast(couldNotOpenLink);
}

}  // namespace vellis
