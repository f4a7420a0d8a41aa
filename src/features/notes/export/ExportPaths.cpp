#include "features/notes/export/ExportPaths.h"

#include "core/text/ExportName.h"

#include <QStringList>

namespace vellis {

bool isSafeExportPath(const QString& path) {
    const QStringList parts = path.split(QLatin1Char('/'));
    for (const QString& part : parts) {
        if (part.isEmpty() || part == QLatin1String(".") || part == QLatin1String("..")) return false;
        for (const QChar c : part) {
            if (isForbiddenInExportName(c)) return false;
        }
    }
    return true;
}

QString exportBasename(const QString& path) {
    QString normalised = path;
    normalised.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (normalised.endsWith(QLatin1Char('/'))) normalised.chop(1);
    const qsizetype slash = normalised.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? normalised : normalised.mid(slash + 1);
}

}  // namespace vellis
