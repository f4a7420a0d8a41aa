#include "ui/theme/AppArtwork.h"

#include <QDir>

namespace vellis {

QIcon AppArtwork::appIcon() {
    QIcon icon;
    // Each file holds one size; QIcon reads it from the image, so a size added to the build
    // needs no change here.
    const QDir folder(QStringLiteral(":/assets/icon"));
    for (const QString& file : folder.entryList({QStringLiteral("vellis_icon*.png")}, QDir::Files))
        icon.addFile(folder.filePath(file));
    return icon;
}

QString AppArtwork::desktopId() {
    return QStringLiteral(VELLIS_APP_ID);
}

}  // namespace vellis
