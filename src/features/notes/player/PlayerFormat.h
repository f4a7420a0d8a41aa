#pragma once

#include "core/sync/audio/AudioBackupStatus.h"

#include <QString>

#include <chrono>
#include <optional>

namespace vellis {

// A length as the player bars and the recording pill show it: minutes and seconds of two digits
// each, with the whole hours in front from one hour on (65 s reads 01:05, 3,725 s 1:02:05).
QString playerDurationText(std::chrono::milliseconds duration);

// The speed followed by "×": whole speeds without decimals (1×, 2×), others in their shortest
// decimal form (1.25×, 0.75×).
QString speedLabel(double speed);

// A recording's size for people: MB with one decimal below 10 MiB and none above, KB below
// 1 MiB; none for an unknown or empty file.
std::optional<QString> recordingSizeLabel(std::optional<qint64> bytes);

// Largest recording the backup takes: 128 MiB less 64 KiB.
inline constexpr qint64 kLargestBackedUpRecording = 0x7FF0000;

struct BackupFacts {
    bool backupOn = false;
    bool keepSourceAudio = false;
    bool overCap = false;

    bool operator==(const BackupFacts&) const = default;
};

// Only a recording that should be backed up (backup and keeping recordings on, no backup yet)
// and whose size is known has a reason.
std::optional<AudioBackupSkipReason> backupSkipReason(const BackupFacts& facts, bool hasBackupId,
                                                      std::optional<qint64> fileBytes);

}  // namespace vellis
