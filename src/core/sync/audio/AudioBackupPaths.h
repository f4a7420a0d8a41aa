#pragma once

#include <QString>

#include <functional>
#include <optional>

namespace vellis {

// Where recording backups read and write on this device. Everything the backup writes or deletes
// lies in the temporary folder or the cache folder.
struct AudioBackupPaths {
    QString tempDir;
    // Restored recordings.
    QString cacheDir;
    // The kept recording a note's stored path names, when it is a file in the app's own folder of
    // kept recordings; a synced path anywhere else counts as missing.
    std::function<std::optional<QString>(const QString& storedPath)> keptRecording;
    // Where the recording restored from a backup is kept; none for an id that is unsafe in a path.
    std::function<std::optional<QString>(const QString& backupId, const std::optional<QString>& sourcePath)>
        cachePath;
};

// Ids from the service and from synced rows become file names only when they hold nothing but
// letters, digits, ".", "_" and "-" and are not "." or "..".
bool isSafeFileId(const QString& id);

}  // namespace vellis
