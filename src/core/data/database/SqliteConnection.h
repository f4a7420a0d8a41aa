#pragma once

#include <QString>

#include <sqlcipher/sqlite3.h>

namespace vellis {

// Opens an SQLCipher connection keyed with a passphrase, in WAL mode with synchronous NORMAL,
// and brings its schema to a target version.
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

    // Returns the open connection; on any failure the connection is closed and the error thrown.
    // When the stored version is below targetVersion, one exclusive transaction runs create or
    // upgrade and stamps targetVersion, so a failing step leaves the file at its old version.
    // A file of a newer version is opened as it is, without a step or a new stamp, once checkNewer
    // accepts it.
    static sqlite3* open(const QString& path, const QString& passphrase, int targetVersion, Hooks hooks);

    // The PRAGMA that sets the passphrase, the text quoted as an SQL string literal.
    static QString keyPragma(const QString& passphrase);
};

}  // namespace vellis
