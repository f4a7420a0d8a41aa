#pragma once

#include "router/RoutePage.h"
#include "router/RouteTable.h"

#include <QString>

namespace vellis::testing {

// The pages of a small program, for the router's own tests: a home and folders inside the
// shell, notes and a sheet over the whole window. The sheet carries a text that the program hands
// over and no location names.
struct HomeArgs {
    static constexpr NavigatorId navigator = NavigatorId::shell;
    bool operator==(const HomeArgs&) const = default;
};
struct FolderArgs {
    static constexpr NavigatorId navigator = NavigatorId::shell;
    QString id;
    bool operator==(const FolderArgs&) const = default;
};
struct NoteArgs {
    static constexpr NavigatorId navigator = NavigatorId::root;
    QString id;
    bool edit = false;
    bool operator==(const NoteArgs&) const = default;
};
struct SheetArgs {
    static constexpr NavigatorId navigator = NavigatorId::root;
    QString text;
    bool operator==(const SheetArgs&) const = default;
};

// "[shell]", "home", "folder f1", "note n1", "edit n1", "sheet text"; "?" for anything else.
inline QString nameOf(const RoutePage& page) {
    const Screen& screen = page.destination.screen;
    if (page.isShell()) return QStringLiteral("[shell]");
    if (screen.is<HomeArgs>()) return QStringLiteral("home");
    if (const auto* folder = screen.as<FolderArgs>()) return QStringLiteral("folder ") + folder->id;
    if (const auto* note = screen.as<NoteArgs>()) return (note->edit ? "edit " : "note ") + note->id;
    if (const auto* sheet = screen.as<SheetArgs>()) return QStringLiteral("sheet ") + sheet->text;
    return QStringLiteral("?");
}

inline RouteTable testLocations() {
    std::vector<Route> routes;
    routes.push_back({"/", [](const LocationValues&) -> Destination { return HomeArgs{}; }});
    routes.push_back({"/folder/:id", [](const LocationValues& at) -> Destination {
                          return FolderArgs{at.pathParameter("id")};
                      }});
    routes.push_back({"/note/:id", [](const LocationValues& at) -> Destination {
                          return NoteArgs{at.pathParameter("id"), at.query("edit") == u"1"};
                      }});
    routes.push_back({"/note/:id/edit", [](const LocationValues& at) -> Destination {
                          return NoteArgs{at.pathParameter("id"), true};
                      }});
    // The same folder page as a full-window page: a second home, named explicitly.
    routes.push_back({"/window/folder/:id", [](const LocationValues& at) -> Destination {
                          return Destination(FolderArgs{at.pathParameter("id")}, NavigatorId::root);
                      }});
    return RouteTable(std::move(routes));
}

}  // namespace vellis::testing
