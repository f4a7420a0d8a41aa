#include "platform/player/PlayerArtwork.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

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
        // Written whole or not at all, so a half-written file is never taken for the artwork.
        QSaveFile out(path);
        if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit())
            return std::nullopt;
    }
    _cachedPath = path;
    return QUrl::fromLocalFile(path);
}

}  // namespace vellis
