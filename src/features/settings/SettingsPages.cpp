#include "features/settings/SettingsPages.h"

#include "features/notes/NoteScreens.h"
#include "features/settings/SettingsScreens.h"
#include "router/ScreenRegistry.h"

namespace vellis {
namespace {

QString settingsPageTitle(SettingsPane pane) {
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

}  // namespace

void registerSettingsPages(ScreenRegistry& registry) {
    registry.provideStandIn<SettingsHubScreenArgs>(QStringLiteral("Settings"));
    // The registry lives as long as its factories.
    ScreenRegistry* pages = &registry;
    registry.provide<SettingsPageScreenArgs>([pages](const SettingsPageScreenArgs& args) {
        if (args.pane == SettingsPane::trash) return pages->build(TrashScreenArgs{args.inPane});
        return ScreenRegistry::standInPage(settingsPageTitle(args.pane));
    });
}

}  // namespace vellis
