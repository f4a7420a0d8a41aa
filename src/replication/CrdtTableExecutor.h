#pragma once

#include <QString>

#include <sqlcipher/sqlite3.h>

namespace vellis {

// Runs schema creation and upgrade statements: CREATE TABLE gains the four replication columns,
// everything else runs as written. Used while opening the database, before the layer exists.
class CrdtTableExecutor {
public:
    explicit CrdtTableExecutor(sqlite3* db) : _db(db) {}

    // Throws UnsupportedSqlException or SqliteException.
    void execute(const QString& sql);

private:
    sqlite3* _db;
};

}  // namespace vellis
