#pragma once

#include "base/framework/Clock.h"
#include "base/framework/DbRecoveryPromptController.h"
#include "core/data/database/VellisDatabase.h"

#include <QString>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

namespace vellis {

// Opening with recovery: a file that this key cannot read is set aside under a stamped name and
// a fresh, empty database takes its place.
class DatabaseRecovery {
public:
    struct Opened {
        std::unique_ptr<VellisDatabase> db;
        // Why the previous library was set aside, when it was.
        std::optional<LibrarySetAsideCause> setAside;
    };

    // VellisDatabase::open; when it fails because the file is unreadable with this key, the file
    // is diagnosed (causeOfUnreadable), the database and its "-wal" and "-shm" companions are set
    // aside and the open is tried once more. Any other failure is rethrown unchanged. When the
    // files cannot be set aside, throws DatabaseRecoveryError and leaves every file where it was:
    // nothing is ever deleted.
    static QCoro::Task<Opened> openDbWithRecovery(QString key, QString nodeId, QString path,
                                                  const Clock& clock = SystemClock::instance());

    // Whether an open error's text says the file cannot be read with the key.
    static bool isUnreadableError(const QString& errorText);

    // Why a file the key does not open cannot be read. SQLCipher authenticates every page with an
    // HMAC keyed by the database key and the salt in the first 16 bytes of page 1. When another
    // page authenticates with the key, the key is right and the file is damaged; when none does,
    // the key is wrong (or the salt itself was damaged, which SQLCipher cannot tell apart from a
    // wrong key). Reads the file only; answers wrongKey whenever it cannot tell.
    static LibrarySetAsideCause causeOfUnreadable(const QString& path, const QString& key);

    // Renames path, path + "-wal" and path + "-shm" (those that exist) to
    // path + ".unreadable-" + stampMs + suffix. All or nothing: after a failing rename the files
    // already moved are moved back, then DatabaseRecoveryError is thrown.
    static void setAside(const QString& path, qint64 stampMs);
};

}  // namespace vellis
