#pragma once

namespace vellis {

// disabled: not signed in, or stopped. idle: nothing to do, keeping recordings is off, or the last
// pass ended normally. working: a pass uploads the backlog. waitingForNetwork: no usable network,
// or the service was unreachable. overCap: the account's backup storage is full; uploads are held.
// error: the service refused an upload for another reason.
enum class AudioBackupPhase { disabled, idle, working, waitingForNetwork, overCap, error };

struct AudioBackupStatus {
    AudioBackupPhase phase = AudioBackupPhase::disabled;
    bool operator==(const AudioBackupStatus&) const = default;
};

// Why one note's recording is not backed up, as the reading pane tells it.
enum class AudioBackupSkipReason { storageFull, fileTooLarge };

}  // namespace vellis
