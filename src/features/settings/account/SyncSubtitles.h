#pragma once

#include "core/sync/audio/AudioBackupStatus.h"
#include "core/sync/controller/SyncStatus.h"

#include <QDateTime>
#include <QString>

namespace vellis {

// How long ago `time` was, in whole units, each truncated: "just now" under a minute (and for a
// time after `now`), then minutes, hours and days.
QString relativeTime(const QDateTime& time, const QDateTime& now);

// The subtitle of the account page's sync row.
QString syncSubtitle(const SyncStatus& status, const QDateTime& now);

// The value of the account page's "Recordings" row.
QString recordingsBackupText(AudioBackupPhase phase);

}  // namespace vellis
