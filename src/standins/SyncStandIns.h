#pragma once

// The entries of the sync and accounts subsystem that the root view keeps alive and listens to.
// Each stand-in that stood here has been replaced by the real entry of the same name, so callers
// did not change.

#include "features/account/providers/AccountProviders.h"
#include "features/account/providers/AudioBackupProvider.h"
#include "features/account/providers/SettingsSyncProvider.h"
#include "features/account/providers/SyncProviders.h"
