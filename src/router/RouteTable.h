#pragma once

#include "router/Destination.h"

#include <QHash>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace vellis {

// The texts a location carries: its path parameters and its query values, decoded.
struct LocationValues {
    QHash<QString, QString> pathParameters;
    QHash<QString, QString> queryParameters;

    QString pathParameter(const QString& name) const { return pathParameters.value(name); }
    // A null QString when the query has no such parameter.
    QString query(const QString& name) const { return queryParameters.value(name); }
};

// One location pattern and the destination it names. Path parameters (":id") are required
// segments.
struct Route {
    QString pattern;  // "/notebook/:id/folder/:folderId"
    std::function<Destination(const LocationValues&)> destination;
};

// Where text locations enter the program (menu actions, notification opens, deep links): each is
// read once, here, into a destination. Routes are tried in declaration order; the first match wins.
class RouteTable {
public:
    RouteTable() = default;
    explicit RouteTable(std::vector<Route> routes) : _routes(std::move(routes)) {}

    // Nothing when the location is not a path of this program or no route matches it.
    std::optional<Destination> match(const QString& location) const;
    const std::vector<Route>& routes() const { return _routes; }

private:
    std::vector<Route> _routes;
};

}  // namespace vellis
