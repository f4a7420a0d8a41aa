#include "features/shell/SettingsPane.h"

namespace vellis {

QString settingsPaneRoute(SettingsPane pane) {
    switch (pane) {
        case SettingsPane::general:
            return QStringLiteral("/settings/general");
        case SettingsPane::account:
            return QStringLiteral("/settings/account");
        case SettingsPane::ai:
            return QStringLiteral("/settings/ai");
        case SettingsPane::capture:
            return QStringLiteral("/settings/capture");
        case SettingsPane::feedback:
            return QStringLiteral("/settings/feedback");
        case SettingsPane::about:
            return QStringLiteral("/settings/about");
        case SettingsPane::changePassword:
            return QStringLiteral("/account/change-password");
        case SettingsPane::prompts:
            return QStringLiteral("/settings/prompts");
        case SettingsPane::trash:
            return QStringLiteral("/settings/trash");
    }
    return QStringLiteral("/settings");
}

}  // namespace vellis
