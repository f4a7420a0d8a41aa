#include "features/notes/export/ZipArchive.h"

#include "features/notes/export/ExportPaths.h"

#include <zip.h>

#include <sys/stat.h>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace vellis {

namespace {

constexpr zip_uint32_t kRegularFile0644 = S_IFREG | 0644;

QString zipMessage(zip_error_t* error) {
    return QString::fromUtf8(zip_error_strerror(error));
}

[[noreturn]] void fail(const QString& what, zip_error_t* error) {
    throw ExportError(what + QStringLiteral(": ") + zipMessage(error));
}

struct SourceRelease {
    void operator()(zip_source_t* source) const { zip_source_free(source); }
};
using OwnedSource = std::unique_ptr<zip_source_t, SourceRelease>;

// Adds one entry whose bytes the archive owns from here on.
void addEntry(zip_t* archive, const ZipEntry& entry) {
    if (!isSafeExportPath(entry.name))
        throw ExportError(QStringLiteral("Unsafe archive entry name: ") + entry.name);
    void* copy = std::malloc(entry.bytes.isEmpty() ? 1 : size_t(entry.bytes.size()));
    if (!copy) throw ExportError(QStringLiteral("Out of memory"));
    if (!entry.bytes.isEmpty()) std::memcpy(copy, entry.bytes.constData(), size_t(entry.bytes.size()));
    zip_source_t* data = zip_source_buffer(archive, copy, zip_uint64_t(entry.bytes.size()), 1);
    if (!data) {
        std::free(copy);
        fail(QStringLiteral("Could not add ") + entry.name, zip_get_error(archive));
    }
    const QByteArray name = entry.name.toUtf8();
    const zip_int64_t index = zip_file_add(archive, name.constData(), data, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
        zip_source_free(data);
        fail(QStringLiteral("Could not add ") + entry.name, zip_get_error(archive));
    }
    if (zip_file_set_external_attributes(archive, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX,
                                         kRegularFile0644 << 16) < 0)
        fail(QStringLiteral("Could not set the mode of ") + entry.name, zip_get_error(archive));
}

QByteArray readAll(zip_source_t* source) {
    zip_stat_t stat;
    if (zip_source_stat(source, &stat) < 0 || !(stat.valid & ZIP_STAT_SIZE))
        fail(QStringLiteral("Could not read the archive"), zip_source_error(source));
    if (zip_source_open(source) < 0)
        fail(QStringLiteral("Could not read the archive"), zip_source_error(source));
    QByteArray bytes(qsizetype(stat.size), Qt::Uninitialized);
    const zip_int64_t read = zip_source_read(source, bytes.data(), stat.size);
    zip_source_close(source);
    if (read < 0 || zip_uint64_t(read) != stat.size)
        fail(QStringLiteral("Could not read the archive"), zip_source_error(source));
    return bytes;
}

}  // namespace

QByteArray encodeZipArchive(const QList<ZipEntry>& entries) {
    zip_error_t error;
    zip_error_init(&error);
    OwnedSource buffer(zip_source_buffer_create(nullptr, 0, 0, &error));
    if (!buffer) fail(QStringLiteral("Could not create the archive"), &error);
    zip_t* archive = zip_open_from_source(buffer.get(), ZIP_TRUNCATE, &error);
    if (!archive) fail(QStringLiteral("Could not create the archive"), &error);
    // The archive releases its source when it closes; the bytes are read from it after that.
    zip_source_keep(buffer.get());
    try {
        for (const ZipEntry& entry : entries) addEntry(archive, entry);
    } catch (...) {
        zip_discard(archive);
        zip_error_fini(&error);
        throw;
    }
    if (zip_close(archive) < 0) {
        const QString message = zipMessage(zip_get_error(archive));
        zip_discard(archive);
        zip_error_fini(&error);
        throw ExportError(QStringLiteral("Could not write the archive: ") + message);
    }
    zip_error_fini(&error);
    return readAll(buffer.get());
}

}  // namespace vellis
