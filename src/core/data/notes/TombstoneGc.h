#pragma once

#include "base/framework/Clock.h"
#include "base/framework/PreferencesStore.h"
#include "core/data/notes/SyncHousekeeping.h"

#include <QDateTime>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

namespace vellis {

// When the last successful tombstone purge ran, in ms since the epoch.
inline const QString kTombstoneVacuumAtKey = QStringLiteral("vellis_tombstone_vacuum_at");

// Runs the tombstone purge at most once a day and answers how many rows it removed, or 0 when it
// was skipped or failed. A failed run is not recorded, so the next call tries again. Never throws.
QCoro::Task<int> maybeVacuumTombstones(SyncHousekeeping& housekeeping, PreferencesStore& preferences,
                                       const Clock& clock,
                                       std::optional<QDateTime> pushedThrough = std::nullopt);

}  // namespace vellis
