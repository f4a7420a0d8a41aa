#include "core/text/FolderWalk.h"

#include <QDir>
#include <QFileInfo>
#include <QStringDecoder>

namespace vellis {

namespace {

void walkInto(const QString& directory, const QStringList& segments, int depth, int maxDepth,
              QList<FoundTextFile>& found) {
    if (depth > maxDepth) return;
    const QDir dir(directory);
    if (!dir.isReadable()) return;
    // Unsorted: the file system's own order. System and hidden entries are treated like any
    // other; links are recognised before anything follows them.
    const QFileInfoList entries = dir.entryInfoList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Unsorted);
    for (const QFileInfo& entry : entries) {
        if (entry.isSymLink() || entry.isShortcut() || entry.isJunction()) continue;
        const QString name = pathBasename(entry.filePath());
        if (entry.isDir()) {
            walkInto(entry.filePath(), segments + QStringList{name}, depth + 1, maxDepth, found);
        } else if (entry.isFile() && isImportableTextName(name)) {
            found.append(FoundTextFile{segments, name, entry.filePath()});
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

QList<FoundTextFile> walkTextFiles(const QString& root, int maxDepth) {
    QList<FoundTextFile> found;
    walkInto(root, {}, 0, maxDepth, found);
    return found;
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
