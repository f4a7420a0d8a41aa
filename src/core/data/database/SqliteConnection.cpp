#include "core/data/database/SqliteConnection.h"

#include "core/data/sqlite/SqlErrors.h"
#include "core/data/sqlite/SqliteStatement.h"

#include <QByteArray>

#include <utility>

namespace vellis {

namespace {

// Closes the connection unless it was handed on.
class ConnectionGuard {
public:
    explicit ConnectionGuard(sqlite3* db) : _db(db) {}
    ~ConnectionGuard() {
        if (_db) sqlite3_close_v2(_db);
    }
    sqlite3* release() { return std::exchange(_db, nullptr); }

private:
    sqlite3* _db;
};

constexpr int kBusyTimeoutMs = 5000;

int storedVersion(sqlite3* db) {
    const auto rows = SqliteStatement::query(db, QStringLiteral("PRAGMA user_version"));
    return static_cast<int>(rows.at(0).integer(QStringLiteral("user_version")));
}

void configure(sqlite3* db, const QString& passphrase) {
    SqliteStatement::execute(db, SqliteConnection::keyPragma(passphrase));
    // The first statement that reads the file: with a wrong key this is where it fails.
    SqliteStatement::query(db, QStringLiteral("PRAGMA journal_mode = WAL"));
    SqliteStatement::execute(db, QStringLiteral("PRAGMA synchronous = NORMAL"));
}

void migrate(sqlite3* db, int targetVersion, SqliteConnection::Hooks hooks) {
    const int version = storedVersion(db);
    if (version == targetVersion) return;
    // Stamping a newer file down would make the newer build run its own steps again on its next open.
    if (version > targetVersion) {
        hooks.checkNewer(db, version);
        return;
    }
    SqliteStatement::execute(db, QStringLiteral("BEGIN EXCLUSIVE"));
    try {
        if (version == 0) {
            hooks.create(db);
        } else {
            hooks.upgrade(db, version);
        }
        SqliteStatement::execute(db, QStringLiteral("PRAGMA user_version = %1").arg(targetVersion));
        SqliteStatement::execute(db, QStringLiteral("COMMIT"));
    } catch (...) {
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

}  // namespace

QString SqliteConnection::keyPragma(const QString& passphrase) {
    return QStringLiteral("PRAGMA key = '") +
           QString(passphrase).replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
}

sqlite3* SqliteConnection::open(const QString& path, const QString& passphrase, int targetVersion,
                                Hooks hooks) {
    sqlite3* raw = nullptr;
    const int rc =
        sqlite3_open_v2(path.toUtf8().constData(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    ConnectionGuard guard(raw);
    if (rc != SQLITE_OK) {
        const QString message =
            raw ? QString::fromUtf8(sqlite3_errmsg(raw)) : QString::fromUtf8(sqlite3_errstr(rc));
        throw SqliteException(message, rc);
    }
    // When the note store is rebuilt, the previous connection may still be finishing a write or
    // closing; wait for its lock instead of failing the open.
    sqlite3_busy_timeout(raw, kBusyTimeoutMs);
    configure(raw, passphrase);
    migrate(raw, targetVersion, hooks);
    return guard.release();
}

}  // namespace vellis
