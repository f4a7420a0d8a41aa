#pragma once

#include "base/framework/PreferencesStore.h"
#include "base/framework/Provider.h"
#include "base/framework/StateHolder.h"
#include "features/shell/update/UpdateResult.h"
#include "features/shell/update/UpdateService.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

namespace vellis {

// True when no app store governs this installation, so updates come from the website.
QCoro::Task<bool> websiteRerouteInstall();

// The build last announced by a toast (prefs::updateOfferedBuild); a failed read is no build.
std::optional<qint64> lastOfferedUpdateBuild(PreferencesStore& store);
void setLastOfferedUpdateBuild(PreferencesStore& store, qint64 build);

// "Vellis 1.4 is available." for 8 s; "Download" opens the website's download page.
void showWebsiteUpdateToast(const UpdateResult& result);
// The website's download page, from the address this build was configured with.
QUrl websiteDownloadUrl();

// What the nudge asks of the installation and how it announces a build; tests replace them.
struct UpdateNudgeSeams {
    std::function<QCoro::Task<bool>()> reroute = websiteRerouteInstall;
    std::function<void(const UpdateResult&)> announce = showWebsiteUpdateToast;
};

// Runs the launch check once after the first frame and the About page's rechecks; announces each
// new build once with a toast and afterwards only shows the rail's pip.
class UpdateNudgeController : public StateHolder<UpdateNudgeState> {
public:
    UpdateNudgeController(std::shared_ptr<UpdateService> service, std::shared_ptr<PreferencesStore> store,
                          UpdateNudgeSeams seams = {});

    QCoro::Task<> checkOnLaunch();
    // Never shows a toast, never writes the preference, never turns the pip on.
    QCoro::Task<> recheck();

private:
    // The feed's answer, or none when this install is not updated from the website or the
    // controller went away while it waited.
    QCoro::Task<std::optional<UpdateResult>> askFeed();

    std::shared_ptr<UpdateService> _service;
    std::shared_ptr<PreferencesStore> _store;
    UpdateNudgeSeams _seams;
};

// The release feed on the built-in host, checked against this bundle's build.
extern const Provider<UpdateService> updateServiceProvider;
// Kept for the whole run.
extern const Provider<UpdateNudgeController> updateNudgeControllerProvider;

}  // namespace vellis
