#pragma once

#include "base/framework/EnumNames.h"

#include <utility>

namespace vellis {

// How the window picks light or dark: `system` follows the operating system's appearance.
enum class ThemeMode { system, light, dark };

template <>
struct EnumNames<ThemeMode> {
    static constexpr std::pair<ThemeMode, const char*> table[] = {
        {ThemeMode::system, "system"}, {ThemeMode::light, "light"}, {ThemeMode::dark, "dark"}};
};

}  // namespace vellis
