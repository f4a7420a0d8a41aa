#include "FailingWriteVfs.h"

#include <cstdlib>

namespace vellis::testing {

// A file of the real layer, with the owner that decides about its writes.
struct FailingWriteVfs::File {
    sqlite3_file base;
    sqlite3_file* real;
    FailingWriteVfs* owner;
};

sqlite3_file* FailingWriteVfs::realOf(sqlite3_file* file) {
    return reinterpret_cast<File*>(file)->real;
}

int FailingWriteVfs::close(sqlite3_file* file) {
    sqlite3_file* real = realOf(file);
    const int rc = real->pMethods->xClose(real);
    std::free(real);
    return rc;
}

// Everything but writes goes straight to the real file.
const sqlite3_io_methods& FailingWriteVfs::methods() {
    static const sqlite3_io_methods kMethods = {
        2,
        &FailingWriteVfs::close,
        [](sqlite3_file* f, void* data, int amount, sqlite3_int64 offset) {
            return realOf(f)->pMethods->xRead(realOf(f), data, amount, offset);
        },
        FailingWriteVfs::write,
        [](sqlite3_file* f, sqlite3_int64 size) { return realOf(f)->pMethods->xTruncate(realOf(f), size); },
        [](sqlite3_file* f, int flags) { return realOf(f)->pMethods->xSync(realOf(f), flags); },
        [](sqlite3_file* f, sqlite3_int64* size) { return realOf(f)->pMethods->xFileSize(realOf(f), size); },
        [](sqlite3_file* f, int lock) { return realOf(f)->pMethods->xLock(realOf(f), lock); },
        [](sqlite3_file* f, int lock) { return realOf(f)->pMethods->xUnlock(realOf(f), lock); },
        [](sqlite3_file* f, int* out) { return realOf(f)->pMethods->xCheckReservedLock(realOf(f), out); },
        [](sqlite3_file* f, int op, void* arg) {
            return realOf(f)->pMethods->xFileControl(realOf(f), op, arg);
        },
        [](sqlite3_file* f) { return realOf(f)->pMethods->xSectorSize(realOf(f)); },
        [](sqlite3_file* f) { return realOf(f)->pMethods->xDeviceCharacteristics(realOf(f)); },
        [](sqlite3_file* f, int region, int size, int extend, void volatile** out) {
            return realOf(f)->pMethods->xShmMap(realOf(f), region, size, extend, out);
        },
        [](sqlite3_file* f, int offset, int n, int flags) {
            return realOf(f)->pMethods->xShmLock(realOf(f), offset, n, flags);
        },
        [](sqlite3_file* f) { realOf(f)->pMethods->xShmBarrier(realOf(f)); },
        [](sqlite3_file* f, int deleteFlag) { return realOf(f)->pMethods->xShmUnmap(realOf(f), deleteFlag); },
        nullptr,
        nullptr,
    };
    return kMethods;
}

FailingWriteVfs::FailingWriteVfs() : _real(sqlite3_vfs_find(nullptr)), _vfs(*_real) {
    _vfs.zName = "failing-write";
    _vfs.szOsFile = int(sizeof(File));
    _vfs.pAppData = this;
    _vfs.xOpen = &FailingWriteVfs::open;
    sqlite3_vfs_register(&_vfs, 1);
}

FailingWriteVfs::~FailingWriteVfs() {
    sqlite3_vfs_unregister(&_vfs);
    sqlite3_vfs_register(_real, 1);
}

void FailingWriteVfs::failWrite(int n) {
    _writesBeforeFailure = n - 1;
    _failed = false;
}

int FailingWriteVfs::open(sqlite3_vfs* vfs, const char* name, sqlite3_file* file, int flags, int* outFlags) {
    auto* owner = static_cast<FailingWriteVfs*>(vfs->pAppData);
    auto* wrapped = reinterpret_cast<File*>(file);
    wrapped->base.pMethods = nullptr;
    wrapped->real = static_cast<sqlite3_file*>(std::calloc(1, size_t(owner->_real->szOsFile)));
    wrapped->owner = owner;
    if (!wrapped->real) return SQLITE_NOMEM;
    const int rc = owner->_real->xOpen(owner->_real, name, wrapped->real, flags, outFlags);
    if (rc != SQLITE_OK || !wrapped->real->pMethods) {
        if (wrapped->real->pMethods) wrapped->real->pMethods->xClose(wrapped->real);
        std::free(wrapped->real);
        return rc == SQLITE_OK ? SQLITE_CANTOPEN : rc;
    }
    wrapped->base.pMethods = &methods();
    return SQLITE_OK;
}

int FailingWriteVfs::write(sqlite3_file* file, const void* data, int amount, sqlite3_int64 offset) {
    auto* wrapped = reinterpret_cast<File*>(file);
    FailingWriteVfs& owner = *wrapped->owner;
    if (owner._writesBeforeFailure == 0) {
        owner._writesBeforeFailure = -1;
        owner._failed = true;
        return SQLITE_IOERR_WRITE;
    }
    if (owner._writesBeforeFailure > 0) --owner._writesBeforeFailure;
    ++owner._writesDone;
    return wrapped->real->pMethods->xWrite(wrapped->real, data, amount, offset);
}

}  // namespace vellis::testing
