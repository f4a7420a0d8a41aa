#pragma once

#include <QString>

#include <sqlcipher/sqlite3.h>

namespace vellis {

// Opens the SQLCipher connection of the note store: keyed with the stored key, in WAL mode with
// synchronous NORMAL and a page cache sized for a large library, its schema brought to a target
// version.
class SqliteConnection {
public:
    struct Hooks {
        // A new file (version 0).
        void (*create)(sqlite3* db);
        // A file of an older version, given that version.
        void (*upgrade)(sqlite3* db, int oldVersion);
        // A file of a newer version, given that version: throws when the file cannot be used as it is.
        void (*checkNewer)(sqlite3* db, int newerVersion);
    };

    // The page cache: 64 MiB, in KiB as PRAGMA cache_size takes it (negative: a size, not a page
    // count). Pages are kept decrypted, so a page read again is not checked and decrypted again.
    // In a library of 200,000 notes the index every count walks is about 12 MiB; the top pages of
    // the list indexes, the rows on screen and a search's full-text pages come on top. SQLite only
    // fills the cache as pages are read, so a small library never uses it all.
    static constexpr int kCacheSizePragma = -65536;

    // What "PRAGMA cipher_version" answers on a connection: SQLCipher's version, or empty text
    // when the library behind the connection does not encrypt.
    using CipherVersionProbe = QString (*)(sqlite3* db);
    static QString cipherVersion(sqlite3* db);

    // Returns the open connection; on any failure the connection is closed and the error thrown.
    //
    // A key of 64 hexadecimal digits is applied as the raw 256-bit key. A file an earlier build
    // keyed with it as a passphrase is opened that way and re-keyed to the raw form once, in
    // SQLCipher's own one-transaction re-key; if that fails, the file stays as it was and this and
    // the next open read it the old way. A key in any other form is applied as a passphrase. A key
    // that reads the file in neither form throws SqliteException "file is not a database" (code 26).
    //
    // When the stored version is below targetVersion, one exclusive transaction runs create or
    // upgrade and stamps targetVersion, so a failing step leaves the file at its old version.
    // A file of a newer version is opened as it is, without a step or a new stamp, once checkNewer
    // accepts it.
    //
    // Plain SQLite is loaded into the process beside SQLCipher (the crypto library depends on it),
    // and which of the two answers the program's calls is up to the dynamic linker. Before the key
    // is applied or anything is read, the connection must answer probe with a version; when it does
    // not, the open throws DatabaseOpenError (never taken for an unreadable file) and writes nothing:
    // a file this open created is removed again.
    static sqlite3* open(const QString& path, const QString& key, int targetVersion, Hooks hooks,
                         CipherVersionProbe probe = &cipherVersion);
};

}  // namespace vellis
