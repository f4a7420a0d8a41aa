#pragma once

#include "core/framework/Provider.h"
#include "router/AppRouter.h"

#include <memory>

namespace vellis {

// The one router of the program, built on first use; initial location "/".
inline const Provider<AppRouter> appRouterProvider{
    "appRouter", [](Ref&) { return std::make_shared<AppRouter>(appRouteTable()); }};

}  // namespace vellis
