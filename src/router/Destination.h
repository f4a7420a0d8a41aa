#pragma once

#include "router/Screen.h"

#include <type_traits>

namespace vellis {

// The root navigator's pages cover the window; the shell navigator's pages appear inside the
// desktop shell.
enum class NavigatorId { root, shell };

// A kind of page the router navigates to names its usual navigator:
//   static constexpr NavigatorId navigator = NavigatorId::root;
// The navigator is checked first, so that types without one never reach the comparison check.
template <class Args>
concept RoutableScreenArgs =
    requires { requires std::is_same_v<decltype(&Args::navigator), const NavigatorId*>; } && ScreenArgs<Args>;

// Where a navigation leads: a page and the navigator that shows it. A page kind goes to its usual
// navigator; a page with a second home names the other navigator explicitly.
struct Destination {
    Screen screen;
    NavigatorId navigator = NavigatorId::root;

    Destination() = default;
    Destination(Screen page, NavigatorId on) : screen(std::move(page)), navigator(on) {}
    template <class Args>
        requires(!std::is_same_v<Args, Destination> && RoutableScreenArgs<Args>)
    Destination(Args args) : screen(std::move(args)), navigator(Args::navigator) {}

    bool operator==(const Destination&) const = default;
};

}  // namespace vellis
