#pragma once

#include <QHash>
#include <QString>

#include <any>

namespace vellis {

struct RouteDef;

// One matched location: the route it matched, its parameters and the object handed along.
struct RouteState {
    const RouteDef* route = nullptr;
    QString location;  // path and query as navigated to
    QString path;
    QHash<QString, QString> pathParameters;
    QHash<QString, QString> queryParameters;
    std::any extra;
    // Identifies the page built for this state: navigating to the same location keeps its page,
    // each push gets a page of its own.
    QString pageKey;

    QString pathParameter(const QString& name) const { return pathParameters.value(name); }
    // A null QString when the query has no such parameter.
    QString query(const QString& name) const { return queryParameters.value(name); }
};

}  // namespace vellis
