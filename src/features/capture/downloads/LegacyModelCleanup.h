#pragma once

#include "base/framework/PreferencesStore.h"

#include <QString>

#include <QCoro/QCoroTask>

#include <memory>

namespace vellis {

// Removes once the "sherpa" model folder an earlier version kept under `appSupportDir` (the
// application-support folder when empty), then sets prefs::legacyModelsCleaned. Any failure ends it
// silently with the flag unset, so the next launch tries again.
QCoro::Task<> cleanUpLegacyStreamingModels(std::shared_ptr<PreferencesStore> preferences,
                                           QString appSupportDir = {});

}  // namespace vellis
