#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace vellis {

// One file of an archive: its name inside the archive (parts joined by "/") and its bytes.
struct ZipEntry {
    QString name;
    QByteArray bytes;
};

// Encodes the entries, in order, as one zip archive in memory: UTF-8 names, regular files with
// Unix mode 0644, the writer's default compression. Throws ExportError when an entry name is not a
// plain relative path (see isSafeExportPath) or the encoder fails.
QByteArray encodeZipArchive(const QList<ZipEntry>& entries);

}  // namespace vellis
