#include "ui/theme/AppArtwork.h"

#include <QDir>
#include <QImageReader>
#include <QPixmap>

namespace vellis {

QIcon AppArtwork::appIcon() {
    QIcon icon;
    // Each file holds one size; QIcon reads it from the image, so a size added to the build
    // needs no change here.
    const QDir folder(QStringLiteral(":/assets/icon"));
    for (const QString& file : folder.entryList({QStringLiteral("vellis_icon*.png")}, QDir::Files)) {
        const QImage drawn = image(folder.filePath(file));
        if (!drawn.isNull()) icon.addPixmap(QPixmap::fromImage(drawn));
    }
    return icon;
}

QImage AppArtwork::image(const QString& path) {
    QImageReader reader(path, "png");
    reader.setAutoDetectImageFormat(false);
    return reader.read();
}

QString AppArtwork::desktopId() {
    return QStringLiteral(VELLIS_APP_ID);
}

}  // namespace vellis
