#include "core/sync/PathSegment.h"

#include "core/sync/SyncApiException.h"

#include <QUrl>

namespace vellis {

QByteArray encodedPathSegment(const QString& identifier) {
    if (identifier.isEmpty() || identifier == u"." || identifier == u"..")
        throw SyncApiArgumentError(
            QStringLiteral("\"%1\" is not an identifier a path can carry.").arg(identifier));
    return QUrl::toPercentEncoding(identifier);
}

}  // namespace vellis
