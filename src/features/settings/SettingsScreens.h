#pragma once

#include "features/shell/SettingsPane.h"
#include "router/Destination.h"

namespace vellis {

// The settings hub: a page of the shell; as a full-window page it goes to the root navigator.
struct SettingsHubScreenArgs {
    static constexpr NavigatorId navigator = NavigatorId::shell;
    bool operator==(const SettingsHubScreenArgs&) const = default;
};

// One settings page: a full-window page, or (inPane) a page of the wide layout's settings pane
// stack. The trash pane is the trash page itself.
struct SettingsPageScreenArgs {
    static constexpr NavigatorId navigator = NavigatorId::root;
    SettingsPane pane = SettingsPane::general;
    bool inPane = false;
    bool operator==(const SettingsPageScreenArgs&) const = default;
};

}  // namespace vellis
