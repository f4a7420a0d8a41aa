#include "features/settings/SettingsPageTable.h"

#include "base/framework/ProviderContainer.h"
#include "router/ScreenRegistry.h"

namespace vellis {

QWidget* SettingsPageTable::build(ProviderContainer& container, SettingsPane pane, bool inPane) const {
    if (const auto found = _builders.find(pane); found != _builders.end())
        return found->second(container, inPane);
    return ScreenRegistry::standInPage(standInTitle(pane));
}

QString SettingsPageTable::standInTitle(SettingsPane pane) {
    switch (pane) {
        case SettingsPane::general:
            return QStringLiteral("General");
        case SettingsPane::account:
            return QStringLiteral("Account");
        case SettingsPane::ai:
            return QStringLiteral("AI");
        case SettingsPane::capture:
            return QStringLiteral("Capture");
        case SettingsPane::feedback:
            return QStringLiteral("Feedback");
        case SettingsPane::about:
            return QStringLiteral("About");
        case SettingsPane::changePassword:
            return QStringLiteral("Change password");
        case SettingsPane::prompts:
            return QStringLiteral("Prompts");
        case SettingsPane::trash:
            return QStringLiteral("Trash");
    }
    return {};
}

void provideSettingsPage(ProviderContainer& container, SettingsPane pane, SettingsPageBuilder build) {
    container.read(settingsPageTableProvider)->provide(pane, std::move(build));
}

}  // namespace vellis
