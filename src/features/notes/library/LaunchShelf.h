#pragma once

#include "base/framework/Provider.h"

#include <memory>

namespace vellis {

// Whether the launch shelf was tried in this run: only the first library page tries. Never stored.
struct LaunchShelfTried {
    bool tried = false;
};

inline const Provider<LaunchShelfTried> launchShelfTriedProvider{
    "launchShelfTried", [](Ref&) { return std::make_shared<LaunchShelfTried>(); }};

}  // namespace vellis
