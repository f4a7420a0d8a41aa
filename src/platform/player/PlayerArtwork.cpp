#include "platform/player/PlayerArtwork.h"

#include "base/framework/AtomicFileWriter.h"

#include <QDir>
#include <QFile>

namespace vellis {

PlayerArtwork::PlayerArtwork(QString iconSource, QString temporaryFolder)
    : _iconSource(std::move(iconSource)), _temporaryFolder(std::move(temporaryFolder)) {}

std::optional<QUrl> PlayerArtwork::fileUrl() {
    if (_cachedPath) return QUrl::fromLocalFile(*_cachedPath);
    const QString path = QDir(_temporaryFolder).filePath(QString::fromLatin1(fileName));
    if (!QFile::exists(path)) {
        QFile icon(_iconSource);
        if (!icon.open(QIODevice::ReadOnly)) return std::nullopt;
        const QByteArray bytes = icon.readAll();
        if (bytes.isEmpty()) return std::nullopt;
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
