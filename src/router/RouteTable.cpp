#include "router/RouteTable.h"

#include <QStringList>
#include <QUrl>
#include <QUrlQuery>

namespace vellis {
namespace {

std::optional<QHash<QString, QString>> matchPath(const QString& pattern, const QStringList& segments) {
    const QStringList parts = pattern.split(u'/', Qt::SkipEmptyParts);
    if (parts.size() != segments.size()) return std::nullopt;
    QHash<QString, QString> found;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (parts[i].startsWith(u':')) {
            found.insert(parts[i].mid(1), segments[i]);
        } else if (parts[i] != segments[i]) {
            return std::nullopt;
        }
    }
    return found;
}

}  // namespace

std::optional<Destination> RouteTable::match(const QString& location) const {
    const QUrl url(location, QUrl::StrictMode);
    // Only paths of this program: no scheme, no host ("//x" would name one).
    if (!url.isValid() || !location.startsWith(u'/') || !url.isRelative() || !url.host().isEmpty()) {
        return std::nullopt;
    }
    // Split before decoding, so that an encoded "/" stays inside its parameter.
    QStringList segments = url.path(QUrl::FullyEncoded).split(u'/', Qt::SkipEmptyParts);
    for (QString& segment : segments) segment = QUrl::fromPercentEncoding(segment.toUtf8());
    for (const Route& route : _routes) {
        auto parameters = matchPath(route.pattern, segments);
        if (!parameters) continue;
        LocationValues values;
        values.pathParameters = std::move(*parameters);
        for (const auto& [key, value] : QUrlQuery(url).queryItems(QUrl::FullyDecoded)) {
            values.queryParameters.insert(key, value);
        }
        return route.destination(values);
    }
    return std::nullopt;
}

}  // namespace vellis
