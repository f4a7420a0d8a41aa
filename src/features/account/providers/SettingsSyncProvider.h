#pragma once

#include "base/framework/ProviderContainer.h"
#include "core/sync/settings/SettingsSync.h"

namespace vellis {

// One settings sync for the whole run. It follows the account by itself, so the root view may keep
// the instance it read first.
extern const Provider<SettingsSync> settingsSyncProvider;

// The entry's recipe with the timers given (tests pass a manual clock).
std::shared_ptr<SettingsSync> makeSettingsSync(Ref& ref, TimerFactory& timers);

}  // namespace vellis
