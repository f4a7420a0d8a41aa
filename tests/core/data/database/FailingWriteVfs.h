#pragma once

#include <sqlcipher/sqlite3.h>

namespace vellis::testing {

// SQLite's default file layer with one write made to fail, as a full disk or a pulled drive would.
// While it exists it is the default VFS of every connection opened; armed with failWrite(n), the
// n-th write from then on (to any file: database, write-ahead log, journal) fails with
// SQLITE_IOERR_WRITE, once. It counts the writes that went through. One at a time.
class FailingWriteVfs {
public:
    FailingWriteVfs();
    ~FailingWriteVfs();
    FailingWriteVfs(const FailingWriteVfs&) = delete;
    FailingWriteVfs& operator=(const FailingWriteVfs&) = delete;

    void failWrite(int n);
    void disarm() { _writesBeforeFailure = -1; }
    bool hasFailed() const { return _failed; }
    int writesDone() const { return _writesDone; }

private:
    struct File;
    static int open(sqlite3_vfs* vfs, const char* name, sqlite3_file* file, int flags, int* outFlags);
    static int write(sqlite3_file* file, const void* data, int amount, sqlite3_int64 offset);
    static int close(sqlite3_file* file);
    static sqlite3_file* realOf(sqlite3_file* file);
    static const sqlite3_io_methods& methods();

    sqlite3_vfs* _real;
    sqlite3_vfs _vfs;
    int _writesBeforeFailure = -1;
    bool _failed = false;
    int _writesDone = 0;
};

}  // namespace vellis::testing
