#include "features/settings/account/SyncSubtitles.h"

#include "features/settings/SettingsTexts.h"

namespace vellis {

using namespace settingstexts;

QString relativeTime(const QDateTime& time, const QDateTime& now) {
    constexpr qint64 minuteMs = 60'000;
    constexpr qint64 hourMs = 60 * minuteMs;
    constexpr qint64 dayMs = 24 * hourMs;
    const qint64 elapsed = time.msecsTo(now);
    if (elapsed < minuteMs) return justNow;
    if (elapsed < hourMs) return minutesAgo(elapsed / minuteMs);
    if (elapsed < dayMs) return hoursAgo(elapsed / hourMs);
    return daysAgo(elapsed / dayMs);
}

QString syncSubtitle(const SyncStatus& status, const QDateTime& now) {
    switch (status.phase) {
        case SyncPhase::disabled:
        case SyncPhase::idle:
            return status.lastSyncedAt ? lastSynced(relativeTime(*status.lastSyncedAt, now)) : clickToSync;
        case SyncPhase::syncing:
            return syncingSubtitle;
        case SyncPhase::offline:
            return offlineSubtitle;
        case SyncPhase::error:
            return status.error && !status.error->isEmpty() ? *status.error : syncFailedSubtitle;
    }
    return clickToSync;
}

QString recordingsBackupText(AudioBackupPhase phase) {
    switch (phase) {
        case AudioBackupPhase::disabled:
        case AudioBackupPhase::idle:
            return backupUpToDate;
        case AudioBackupPhase::working:
            return backingUp;
        case AudioBackupPhase::waitingForNetwork:
            return waitingForWifi;
        case AudioBackupPhase::overCap:
            return storageFull;
        case AudioBackupPhase::error:
            return backupPaused;
    }
    return backupUpToDate;
}

}  // namespace vellis
