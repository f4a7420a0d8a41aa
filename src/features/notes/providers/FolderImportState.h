#pragma once

#include <QString>

#include <algorithm>
#include <optional>

namespace vellis {

enum class FolderImportPhase { scanning, importing, done, error };

// The progress of a folder import as the banner shows it; no phase means no import to show.
struct FolderImportState {
    std::optional<FolderImportPhase> phase;
    int done = 0;
    int total = 0;
    QString message;

    double progress() const {
        if (total <= 0) return 0.0;
        return std::clamp(double(done) / double(total), 0.0, 1.0);
    }
    FolderImportState copyWith(int nextDone) const { return {phase, nextDone, total, message}; }

    bool operator==(const FolderImportState&) const = default;
};

}  // namespace vellis
