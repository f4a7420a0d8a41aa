#include "platform/player/PlayerArtwork.h"

#include "base/framework/AtomicFileWriter.h"

#include <QDir>
#include <QFile>

namespace vellis {

namespace {

QByteArray readExistingCopy(const QString& path) {
    QFile copy(path);
    return copy.open(QIODevice::ReadOnly) ? copy.readAll() : QByteArray();
}

}  // namespace

PlayerArtwork::PlayerArtwork(QString iconSource, QString temporaryFolder)
    : _iconSource(std::move(iconSource)), _temporaryFolder(std::move(temporaryFolder)) {}

std::optional<QUrl> PlayerArtwork::fileUrl() {
    if (_cachedPath) return QUrl::fromLocalFile(*_cachedPath);
    const QString path = QDir(_temporaryFolder).filePath(QString::fromLatin1(fileName));
    QFile icon(_iconSource);
    const QByteArray bytes = icon.open(QIODevice::ReadOnly) ? icon.readAll() : QByteArray();
    if (bytes.isEmpty() && !QFile::exists(path)) return std::nullopt;
    // A copy left by an earlier run is kept when it is the same icon, or when the icon cannot be
    // read now; a copy of an older icon is replaced.
    if (!bytes.isEmpty() && readExistingCopy(path) != bytes) {
        // Written whole or not at all, so a half-written file is never taken for the artwork, now
        // or by a later run that finds it.
        try {
            writeFileAtomically(path, bytes);
        } catch (const FileWriteError&) {
            // No artwork is shown; the player works without it, and the next call tries again.
            return std::nullopt;
        }
    }
    _cachedPath = path;
    return QUrl::fromLocalFile(path);
}

}  // namespace vellis
