#pragma once

#include "base/framework/Provider.h"
#include "router/AppRouter.h"

#include <memory>

namespace vellis {

// The one router of the program, built on first use. The application gives it its locations and
// its home page at start-up.
inline const Provider<AppRouter> appRouterProvider{"appRouter",
                                                   [](Ref&) { return std::make_shared<AppRouter>(); }};

}  // namespace vellis
