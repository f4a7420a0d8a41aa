#include "router/Screen.h"

namespace vellis {

Screen settingsPaneScreen(SettingsPane pane, bool inPane) {
    if (pane == SettingsPane::trash) return TrashScreenArgs{inPane};
    return SettingsPageScreenArgs{pane, inPane};
}

}  // namespace vellis
