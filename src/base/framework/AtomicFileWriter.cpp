#include "base/framework/AtomicFileWriter.h"

#include <cerrno>

#include <unistd.h>

namespace vellis {

FileWriteError::FileWriteError(const QString& path, const QString& reason)
    : VellisError(QStringLiteral("Could not write %1: %2").arg(path, reason)), _path(path), _reason(reason) {}

AtomicFileWriter::AtomicFileWriter(const QString& path) : _path(path), _file(path) {
    // Unbuffered, so that every write reaches the system at once and its failure is seen where it
    // happens rather than in a flush that commit() would not report.
    if (!_file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) fail(_file.errorString());
}

AtomicFileWriter::~AtomicFileWriter() = default;

void AtomicFileWriter::setPermissions(QFileDevice::Permissions permissions) {
    if (!_file.setPermissions(permissions)) fail(_file.errorString());
}

void AtomicFileWriter::write(QByteArrayView bytes) {
    // A write that fits only in part answers how much fitted and no reason; the next one, with
    // nothing left to fit, fails with the system's own reason.
    for (qsizetype done = 0; done < bytes.size();) {
        const qint64 written = _file.write(bytes.data() + done, bytes.size() - done);
        if (written <= 0) fail(_file.errorString());
        done += qsizetype(written);
    }
}

void AtomicFileWriter::commit() {
    if (!_file.flush()) fail(_file.errorString());
    // commit() syncs too but ignores the answer; a disk that reports a failure only here (network
    // file systems, quotas) must still keep the earlier file.
    if (::fsync(_file.handle()) != 0) fail(qt_error_string(errno));
    if (!_file.commit()) {
        // commit() has removed the temporary already.
        throw FileWriteError(_path, _file.errorString());
    }
}

void AtomicFileWriter::fail(const QString& reason) {
    // The reason is taken first: cancelling overwrites it. Committing a cancelled file removes the
    // temporary and leaves the file at the path as it was.
    const FileWriteError error(_path, reason);
    if (_file.isOpen()) {
        _file.cancelWriting();
        _file.commit();
    }
    throw error;
}

void writeFileAtomically(const QString& path, QByteArrayView bytes) {
    AtomicFileWriter writer(path);
    writer.write(bytes);
    writer.commit();
}

}  // namespace vellis
