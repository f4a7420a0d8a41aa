#include "core/sync/audio/AudioBackupPaths.h"

#include <QRegularExpression>

namespace vellis {

bool isSafeFileId(const QString& id) {
    static const QRegularExpression safe(QStringLiteral("^[A-Za-z0-9._-]+\\z"));
    return id != QLatin1String(".") && id != QLatin1String("..") && safe.match(id).hasMatch();
}

}  // namespace vellis
