#pragma once

#include "router/RouteDef.h"
#include "router/RouteState.h"

#include <any>
#include <memory>
#include <optional>
#include <vector>

namespace vellis {

// Result of looking a location up: the matched state, or why nothing matched.
struct RouteMatch {
    std::optional<RouteState> state;
    QString failure;  // "router.unmatched" or "router.wrong-extra" when state is empty
};

// The routes in declaration order: first match wins. Path parameters are required segments;
// query values are kept as texts.
class RouteTable {
public:
    explicit RouteTable(std::vector<RouteDef> routes);
    // States point into the table, so it moves (keeping its elements in place) but never copies.
    RouteTable(RouteTable&&) = default;
    RouteTable& operator=(RouteTable&&) = default;
    RouteTable(const RouteTable&) = delete;
    RouteTable& operator=(const RouteTable&) = delete;

    RouteMatch match(const QString& location, std::any extra = {}) const;
    const std::vector<RouteDef>& routes() const { return _routes; }
    // The route that stands for the shell on the root navigator.
    const RouteDef* shellRoute() const { return _shell.get(); }

private:
    std::vector<RouteDef> _routes;
    std::unique_ptr<RouteDef> _shell;
};

// Every route of the program: the shell's pages first, then the full-window pages.
RouteTable appRouteTable();

}  // namespace vellis
