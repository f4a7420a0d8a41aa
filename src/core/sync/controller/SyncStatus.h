#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

namespace vellis {

enum class SyncPhase { disabled, idle, syncing, offline, error };

// What the sync banner and the account page show. Replaced whole on every change.
struct SyncStatus {
    SyncPhase phase = SyncPhase::disabled;
    // The controller's last successful pass or merge (local clock).
    std::optional<QDateTime> lastSyncedAt;
    std::optional<QString> error;
    // A pass runs and none has finished since sync was enabled.
    bool initial = false;
    bool operator==(const SyncStatus&) const = default;
};

}  // namespace vellis
