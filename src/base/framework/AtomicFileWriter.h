#pragma once

#include "base/framework/VellisError.h"

#include <QByteArrayView>
#include <QSaveFile>
#include <QString>

namespace vellis {

// A file that could not be written in full. The message names the file and says what the system
// answered ("No space left on device", "Permission denied", ...); reason() is that answer alone.
class FileWriteError : public VellisError {
public:
    FileWriteError(const QString& path, const QString& reason);
    const char* typeName() const override { return "FileWriteError"; }
    const QString& path() const { return _path; }
    const QString& reason() const { return _reason; }

private:
    QString _path;
    QString _reason;
};

// Writes a file whole or not at all: the bytes go to a temporary file beside it, which takes the
// file's place only once every byte has reached the disk. Until then, and after any failure, a
// file already at that path keeps its bytes; a failure removes the temporary and throws
// FileWriteError. (QSaveFile alone is not enough: its commit() renames the temporary into place
// even when the final flush of its buffer failed, and a write that fits only in part reports no
// reason.)
class AtomicFileWriter {
public:
    // Creates the temporary; a file already at `path` lends it its permissions.
    explicit AtomicFileWriter(const QString& path);
    ~AtomicFileWriter();  // discards the temporary unless committed
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    void setPermissions(QFileDevice::Permissions permissions);
    void write(QByteArrayView bytes);
    // Flushes, syncs and puts the file in place.
    void commit();

private:
    [[noreturn]] void fail(const QString& reason);

    QString _path;
    QSaveFile _file;
};

// The whole of `bytes` as the file at `path`, replacing any file there, or FileWriteError.
void writeFileAtomically(const QString& path, QByteArrayView bytes);

}  // namespace vellis
