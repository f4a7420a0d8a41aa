#include "core/data/database/SqliteConnection.h"

#include "base/framework/PrivateFiles.h"
#include "base/sqlite/SqlErrors.h"
#include "base/sqlite/SqliteStatement.h"
#include "core/data/database/DatabaseErrors.h"
#include "core/data/database/SqlCipherKey.h"

#include <QFile>
#include <QFileInfo>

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
    sqlite3* get() const { return _db; }
    sqlite3* release() { return std::exchange(_db, nullptr); }

private:
    sqlite3* _db;
};

constexpr int kBusyTimeoutMs = 5000;

int storedVersion(sqlite3* db) {
    const auto rows = SqliteStatement::query(db, QStringLiteral("PRAGMA user_version"));
    return static_cast<int>(rows.at(0).integer(QStringLiteral("user_version")));
}

// Refuses a connection that would not encrypt. Runs before the key is applied: a key handed to
// plain SQLite would be ignored, and everything written after it would be in the clear.
void requireEncryption(ConnectionGuard& connection, const QString& path, bool created,
                       SqliteConnection::CipherVersionProbe probe) {
    if (!probe(connection.get()).isEmpty()) return;
    sqlite3_close_v2(connection.release());
    if (created) QFile::remove(path);
    throw DatabaseOpenError(
        QStringLiteral("The note library was not opened: the SQLite library this program is using does not "
                       "encrypt (PRAGMA cipher_version has no answer), so the notes would be stored in the "
                       "clear. Reinstall the program with its SQLCipher library. Nothing was written."));
}

// An open, keyed connection in WAL mode. Throws SqliteException with code SQLITE_NOTADB (26) when
// the key, in this form, does not read the file.
sqlite3* connect(const QString& path, const QString& key, SqlCipherKey::Form form,
                 SqliteConnection::CipherVersionProbe probe) {
    const bool existed = QFileInfo::exists(path);
    sqlite3* raw = nullptr;
    const int rc =
        sqlite3_open_v2(path.toUtf8().constData(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    ConnectionGuard guard(raw);
    if (rc != SQLITE_OK) {
        const QString message =
            raw ? QString::fromUtf8(sqlite3_errmsg(raw)) : QString::fromUtf8(sqlite3_errstr(rc));
        throw SqliteException(message, rc);
    }
    requireEncryption(guard, path, !existed, probe);
    // The file exists from the open on, still empty when new. SQLite gives the "-wal" and "-shm"
    // files it makes later the database's own mode; those an earlier build left are closed too.
    for (const char* suffix : {"", "-wal", "-shm"}) restrictToOwner(path + QLatin1String(suffix));
    // When the note store is rebuilt, the previous connection may still be finishing a write or
    // closing; wait for its lock instead of failing the open.
    sqlite3_busy_timeout(raw, kBusyTimeoutMs);
    SqlCipherKey::apply(raw, key, form);
    // The first statement that reads the file: with a wrong key this is where it fails.
    SqliteStatement::query(raw, QStringLiteral("PRAGMA journal_mode = WAL"));
    SqliteStatement::execute(raw, QStringLiteral("PRAGMA synchronous = NORMAL"));
    SqliteStatement::execute(
        raw, QStringLiteral("PRAGMA cache_size = %1").arg(SqliteConnection::kCacheSizePragma));
    return guard.release();
}

// As connect, but a key that does not read the file answers nullptr.
sqlite3* connectIfKeyReads(const QString& path, const QString& key, SqlCipherKey::Form form,
                           SqliteConnection::CipherVersionProbe probe) {
    try {
        return connect(path, key, form, probe);
    } catch (const SqliteException& error) {
        if (error.code() == SQLITE_NOTADB) return nullptr;
        throw;
    }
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

// Brings the schema to the target version; closes the connection when that fails.
sqlite3* migrated(sqlite3* db, int targetVersion, SqliteConnection::Hooks hooks) {
    ConnectionGuard guard(db);
    migrate(db, targetVersion, hooks);
    return guard.release();
}

}  // namespace

QString SqliteConnection::cipherVersion(sqlite3* db) {
    const auto rows = SqliteStatement::query(db, QStringLiteral("PRAGMA cipher_version"));
    if (rows.empty() || rows.front().columns().empty()) return QString();
    return rows.front().text(0);
}

sqlite3* SqliteConnection::open(const QString& path, const QString& key, int targetVersion, Hooks hooks,
                                CipherVersionProbe probe) {
    using Form = SqlCipherKey::Form;
    if (!SqlCipherKey::hasRawForm(key))
        return migrated(connect(path, key, Form::Passphrase, probe), targetVersion, hooks);
    if (sqlite3* db = connectIfKeyReads(path, key, Form::Raw, probe))
        return migrated(db, targetVersion, hooks);

    // Written by an earlier build, which applied the key as a passphrase: opened that way (a key that
    // reads it in neither form fails here, as it always did), then re-keyed once. Whether the re-key
    // took is learnt by opening again; when it did not, the file is as it was and opens the old way.
    {
        ConnectionGuard old(migrated(connect(path, key, Form::Passphrase, probe), targetVersion, hooks));
        try {
            SqlCipherKey::rekeyToRaw(old.get(), key);
        } catch (const SqliteException&) {
        }
    }
    if (sqlite3* db = connectIfKeyReads(path, key, Form::Raw, probe))
        return migrated(db, targetVersion, hooks);
    return migrated(connect(path, key, Form::Passphrase, probe), targetVersion, hooks);
}

}  // namespace vellis
