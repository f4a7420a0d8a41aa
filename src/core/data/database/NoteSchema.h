#pragma once

#include <sqlcipher/sqlite3.h>

namespace vellis {

// The note database's tables, full-text index and indexes, at the current version and at every
// older version a file may still carry. create and upgrade run inside the open's one transaction
// and throw on the first failing statement, leaving the rollback to the caller.
class NoteSchema {
public:
    static constexpr int kVersion = 18;

    // A new, empty file: every table at the current version directly.
    static void create(sqlite3* db);
    // A file stamped with oldVersion (1 to kVersion - 1): every step above it, in order.
    static void upgrade(sqlite3* db, int oldVersion);
    // A file stamped with a version above kVersion, left by a newer build: usable as it is when it
    // holds every table and column of a new file at kVersion. Throws DatabaseOpenError naming what
    // is missing otherwise; changes nothing either way.
    static void checkNewer(sqlite3* db, int newerVersion);
};

}  // namespace vellis
