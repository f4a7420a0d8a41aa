#include "features/account/providers/SettingsSyncProvider.h"

#include "features/account/providers/AccountProviders.h"
#include "features/account/settingssync/AppSyncedSettings.h"

namespace vellis {

std::shared_ptr<SettingsSync> makeSettingsSync(Ref& ref, TimerFactory& timers) {
    // Read, not watched: the sync lives for the run and follows the account's state itself.
    auto sync = std::make_shared<SettingsSync>(ref.read(accountControllerProvider),
                                               std::make_shared<AppSyncedSettings>(ref.container()), timers);
    ref.onDispose([weak = std::weak_ptr<SettingsSync>(sync)] {
        if (const auto held = weak.lock()) held->dispose();
    });
    return sync;
}

const Provider<SettingsSync> settingsSyncProvider{
    "settingsSync", [](Ref& ref) { return makeSettingsSync(ref, QtTimerFactory::instance()); }};

}  // namespace vellis
