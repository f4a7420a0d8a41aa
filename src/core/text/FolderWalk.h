#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace vellis {

// One importable file found below a chosen folder. Only its place is kept: the text is read
// when its note is made, so a huge tree never sits in memory.
struct FoundTextFile {
    QStringList segments;  // directory names from the chosen folder down to the file's own
    QString name;
    QString path;

    bool operator==(const FoundTextFile&) const = default;
};

// The deepest directory level that is still listed: the chosen folder is level 0.
inline constexpr int kFolderWalkMaxDepth = 32;

// Whether a file name ends in one of the folder import's text extensions (md, markdown, mdown,
// markdn, txt, text), compared in lower case. A name without "." never does.
bool isImportableTextName(const QString& name);

// The last segment of a path: back slashes count as "/", one trailing "/" is dropped.
QString pathBasename(const QString& path);

// The file name without its last extension; a name whose only "." comes first is kept whole.
QString fileTitleFallback(const QString& fileName);

// What a walk found below a chosen folder.
struct FolderWalkResult {
    QList<FoundTextFile> files;
    // Importable files left out because their names, or the name of a folder above them, are not
    // valid UTF-8: they cannot become titles and folders, and the person should hear of them.
    int skippedNames = 0;
};

// Every importable regular file below `root`, in the order the file system lists them, a
// directory's files before its next sibling. Symbolic links are never followed, unreadable
// directories are skipped, and directories deeper than maxDepth are not listed.
FolderWalkResult walkTextFiles(const QString& root, int maxDepth = kFolderWalkMaxDepth);

// The text of UTF-8 bytes, malformed sequences replaced.
QString decodeUtf8Leniently(const QByteArray& bytes);

// The text of UTF-8 bytes; nothing when they are not valid UTF-8, with the reason in `error`.
std::optional<QString> decodeUtf8Strictly(const QByteArray& bytes, QString* error = nullptr);

}  // namespace vellis
