#include "core/text/FolderWalk.h"

#include <QFile>
#include <QStringDecoder>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <memory>

namespace vellis {

namespace {

struct DirectoryClose {
    void operator()(DIR* directory) const { closedir(directory); }
};

enum class EntryKind { directory, file, other };

EntryKind kindOf(DIR* directory, const dirent& entry) {
    switch (entry.d_type) {
        case DT_DIR:
            return EntryKind::directory;
        case DT_REG:
            return EntryKind::file;
        case DT_UNKNOWN:
            break;
        default:
            return EntryKind::other;  // links among them: never followed
    }
    struct stat status{};
    if (fstatat(dirfd(directory), entry.d_name, &status, AT_SYMLINK_NOFOLLOW) != 0) return EntryKind::other;
    if (S_ISDIR(status.st_mode)) return EntryKind::directory;
    if (S_ISREG(status.st_mode)) return EntryKind::file;
    return EntryKind::other;
}

std::optional<QString> decodedName(const QByteArray& name) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(name);
    if (decoder.hasError()) return std::nullopt;
    return text;
}

// Listed by the system's own calls, not QDir: Qt leaves out every name it cannot decode, so files
// with such names would vanish without a word. Below a folder whose name cannot be read, files
// are only counted (`segments` is then none).
void walkInto(const QByteArray& directory, const std::optional<QStringList>& segments, int depth,
              int maxDepth, FolderWalkResult& result) {
    if (depth > maxDepth) return;
    const std::unique_ptr<DIR, DirectoryClose> listing(opendir(directory.constData()));
    if (!listing) return;
    // Unsorted: the file system's own order. Hidden entries are treated like any other.
    while (const dirent* entry = readdir(listing.get())) {
        const QByteArray rawName(entry->d_name);
        if (rawName == "." || rawName == "..") continue;
        const EntryKind kind = kindOf(listing.get(), *entry);
        const QByteArray path = directory.endsWith('/') ? directory + rawName : directory + '/' + rawName;
        const std::optional<QString> name = segments ? decodedName(rawName) : std::nullopt;
        if (kind == EntryKind::directory) {
            const std::optional<QStringList> below =
                name ? std::optional<QStringList>(*segments + QStringList{*name}) : std::nullopt;
            walkInto(path, below, depth + 1, maxDepth, result);
        } else if (kind == EntryKind::file && isImportableTextName(decodeUtf8Leniently(rawName))) {
            if (name) {
                result.files.append(FoundTextFile{*segments, *name, QFile::decodeName(path)});
            } else {
                ++result.skippedNames;
            }
        }
    }
}

}  // namespace

bool isImportableTextName(const QString& name) {
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot < 0) return false;
    static const QStringList extensions{QStringLiteral("md"),    QStringLiteral("markdown"),
                                        QStringLiteral("mdown"), QStringLiteral("markdn"),
                                        QStringLiteral("txt"),   QStringLiteral("text")};
    return extensions.contains(name.mid(dot + 1).toLower());
}

QString pathBasename(const QString& path) {
    QString normalized = path;
    normalized.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (normalized.endsWith(QLatin1Char('/'))) normalized.chop(1);
    return normalized.mid(normalized.lastIndexOf(QLatin1Char('/')) + 1);
}

QString fileTitleFallback(const QString& fileName) {
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    return dot > 0 ? fileName.left(dot) : fileName;
}

FolderWalkResult walkTextFiles(const QString& root, int maxDepth) {
    FolderWalkResult result;
    walkInto(QFile::encodeName(root), QStringList{}, 0, maxDepth, result);
    return result;
}

QString decodeUtf8Leniently(const QByteArray& bytes) {
    // Stateless: a sequence cut off at the end is replaced too, not held back.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    return decoder.decode(bytes);
}

std::optional<QString> decodeUtf8Strictly(const QByteArray& bytes, QString* error) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError()) {
        if (error) *error = QStringLiteral("The file is not valid UTF-8 text.");
        return std::nullopt;
    }
    return text;
}

}  // namespace vellis
