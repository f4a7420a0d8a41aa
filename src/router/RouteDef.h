#pragma once

#include "router/RouteState.h"
#include "router/Screen.h"

#include <QString>

#include <functional>

namespace vellis {

enum class NavigatorId { root, shell };

// The kind of object a route accepts as its extra; anything else is refused.
enum class ExtraKind { none, newNoteTarget, text };

struct RouteDef {
    QString pattern;  // "/notebook/:id/folder/:folderId"
    NavigatorId navigator = NavigatorId::root;
    ExtraKind extra = ExtraKind::none;
    std::function<Screen(const RouteState&)> screen;
};

}  // namespace vellis
