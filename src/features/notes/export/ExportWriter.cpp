#include "features/notes/export/ExportWriter.h"

#include "base/framework/AtomicFileWriter.h"
#include "core/text/NotebookExport.h"
#include "features/notes/export/ExportPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace vellis {

namespace {

// Whether `path` (existing, links resolved) is `root` or lies below it.
bool liesWithin(const QString& path, const QString& canonicalRoot) {
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return !canonical.isEmpty() &&
           (canonical == canonicalRoot || canonical.startsWith(canonicalRoot + QLatin1Char('/')));
}

enum class MissingFolders { leave, create };

// Walks the folders of `relative` (a file's path) down from the root, one at a time, so that a
// link among them is seen before anything is made through it: a folder that exists must lead to
// a place inside the root. Missing folders are made when asked; below the first missing one
// nothing can lead out any more.
void checkFolders(const QString& canonicalRoot, const QString& relative, MissingFolders missing) {
    if (!isSafeExportPath(relative)) throw ExportError(QStringLiteral("Unsafe export path: ") + relative);
    QStringList parts = relative.split(QLatin1Char('/'));
    parts.removeLast();
    QString folder = canonicalRoot;
    for (const QString& part : parts) {
        folder += QLatin1Char('/') + part;
        const QFileInfo info(folder);
        if (info.exists() || info.isSymLink()) {
            if (!liesWithin(folder, canonicalRoot))
                throw ExportError(QStringLiteral("Refused to write outside the chosen folder: ") + relative);
            if (missing == MissingFolders::create && !info.isDir())
                throw ExportError(QStringLiteral("Could not create the folder ") + folder);
            continue;
        }
        if (missing == MissingFolders::leave) return;
        if (!QDir().mkdir(folder)) throw ExportError(QStringLiteral("Could not create the folder ") + folder);
    }
}

void writeOne(const QString& canonicalRoot, const QString& relative, const QString& content) {
    checkFolders(canonicalRoot, relative, MissingFolders::create);
    const QString target = canonicalRoot + QLatin1Char('/') + relative;
    // A link at the file's place would carry the write elsewhere: the link itself is replaced.
    if (QFileInfo(target).isSymLink() && !QFile::remove(target))
        throw ExportError(QStringLiteral("Could not replace ") + target);
    try {
        writeFileAtomically(target, content.toUtf8());
    } catch (const FileWriteError& error) {
        throw ExportError(error.message());
    }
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
    QList<ExportFile> placed;
    for (qsizetype i = 0; i < groups.size(); ++i) {
        for (const ExportFile& file : groups[i].files)
            placed.append({folders[i] + QLatin1Char('/') + file.path, file.content});
    }
    // Every path is checked before the first folder or file is made, so an export refused for a
    // name or a link leaves the chosen folder as it found it.
    for (const ExportFile& file : placed) checkFolders(canonicalRoot, file.path, MissingFolders::leave);
    for (const ExportFile& file : placed) writeOne(canonicalRoot, file.path, file.content);
    return int(placed.size());
}

}  // namespace vellis
