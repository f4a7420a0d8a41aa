#include "features/notes/export/ExportWriter.h"

#include "core/text/NotebookExport.h"
#include "features/notes/export/ExportPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace vellis {

namespace {

// Whether `path` (an existing folder, links resolved) is `root` or lies below it.
bool liesWithin(const QString& path, const QString& canonicalRoot) {
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return !canonical.isEmpty() &&
           (canonical == canonicalRoot || canonical.startsWith(canonicalRoot + QLatin1Char('/')));
}

void writeOne(const QString& root, const QString& canonicalRoot, const QString& relative,
              const QString& content) {
    if (!isSafeExportPath(relative)) throw ExportError(QStringLiteral("Unsafe export path: ") + relative);
    const QString target = root + QLatin1Char('/') + relative;
    const QString parent = QFileInfo(target).path();
    if (!QDir().mkpath(parent)) throw ExportError(QStringLiteral("Could not create the folder ") + parent);
    if (!liesWithin(parent, canonicalRoot))
        throw ExportError(QStringLiteral("Refused to write outside the chosen folder: ") + relative);
    // A link at the file's place would carry the write elsewhere: the link itself is replaced.
    if (QFileInfo(target).isSymLink() && !QFile::remove(target))
        throw ExportError(QStringLiteral("Could not replace ") + target);
    QSaveFile file(target);
    const QByteArray bytes = content.toUtf8();
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw ExportError(QStringLiteral("Could not write ") + target + QStringLiteral(": ") +
                          file.errorString());
}

}  // namespace

QStringList exportGroupFolders(const QList<ExportGroup>& groups) {
    QStringList names;
    names.reserve(groups.size());
    for (const ExportGroup& group : groups) names.append(group.name);
    return uniqueExportNames(names, QStringLiteral("Notebook"));
}

QList<ZipEntry> exportArchiveEntries(const QList<ExportGroup>& groups) {
    const QStringList folders = exportGroupFolders(groups);
    QList<ZipEntry> entries;
    for (qsizetype i = 0; i < groups.size(); ++i) {
        for (const ExportFile& file : groups[i].files)
            entries.append({folders[i] + QLatin1Char('/') + file.path, file.content.toUtf8()});
    }
    return entries;
}

int writeExportToDirectory(const QString& root, const QList<ExportGroup>& groups) {
    const QString canonicalRoot = QFileInfo(root).canonicalFilePath();
    if (canonicalRoot.isEmpty() || !QFileInfo(canonicalRoot).isDir())
        throw ExportError(QStringLiteral("The folder does not exist: ") + root);
    const QStringList folders = exportGroupFolders(groups);
    int written = 0;
    for (qsizetype i = 0; i < groups.size(); ++i) {
        for (const ExportFile& file : groups[i].files) {
            writeOne(canonicalRoot, canonicalRoot, folders[i] + QLatin1Char('/') + file.path, file.content);
            ++written;
        }
    }
    return written;
}

}  // namespace vellis
