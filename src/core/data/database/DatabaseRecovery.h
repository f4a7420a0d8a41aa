#pragma once

#include "core/framework/Clock.h"
#include "core/data/database/VellisDatabase.h"

#include <QString>

#include <QCoro/QCoroTask>

#include <memory>

namespace vellis {

// Opening with recovery: a file that this key cannot read is set aside under a stamped name and
// a fresh, empty database takes its place.
class DatabaseRecovery {
public:
    // VellisDatabase::open; when it fails because the file is unreadable with this key, the
    // database and its "-wal" and "-shm" companions are set aside and the open is tried once more.
    // Any other failure is rethrown unchanged. When the files cannot be set aside, throws
    // DatabaseRecoveryError and leaves every file where it was: nothing is ever deleted.
    static QCoro::Task<std::unique_ptr<VellisDatabase>> openDbWithRecovery(
        QString key, QString nodeId, QString path, const Clock& clock = SystemClock::instance());

    // Whether an open error's text says the file cannot be read with the key.
    static bool isUnreadableError(const QString& errorText);

    // Renames path, path + "-wal" and path + "-shm" (those that exist) to
    // path + ".unreadable-" + stampMs + suffix. All or nothing: after a failing rename the files
    // already moved are moved back, then DatabaseRecoveryError is thrown.
    static void setAside(const QString& path, qint64 stampMs);
};

}  // namespace vellis
