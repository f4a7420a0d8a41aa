#include "features/settings/SettingsPages.h"

#include "base/framework/ProviderContainer.h"
#include "features/notes/NoteScreens.h"
#include "features/settings/PromptSettingsScreen.h"
#include "features/settings/SettingsAboutScreen.h"
#include "features/settings/SettingsAiScreen.h"
#include "features/settings/SettingsCaptureScreen.h"
#include "features/settings/SettingsGeneralScreen.h"
#include "features/settings/SettingsPageTable.h"
#include "features/settings/SettingsScreen.h"
#include "features/settings/SettingsScreens.h"
#include "features/settings/account/SettingsAccountScreen.h"
#include "features/settings/feedback/FeedbackScreen.h"
#include "router/ScreenRegistry.h"

namespace vellis {

void registerSettingsPages(ScreenRegistry& registry, ProviderContainer& container) {
    // The container outlives the registry it holds and every page built from it.
    ProviderContainer* owner = &container;
    registry.provide<SettingsHubScreenArgs>(
        [owner](const SettingsHubScreenArgs&) { return new SettingsScreen(*owner); });
    registry.provide<SettingsPageScreenArgs>([owner](const SettingsPageScreenArgs& args) {
        return owner->read(settingsPageTableProvider)->build(*owner, args.pane, args.inPane);
    });

    provideSettingsPage(container, SettingsPane::general, [](ProviderContainer& c, bool inPane) -> QWidget* {
        return new SettingsGeneralScreen(c, inPane);
    });
    provideSettingsPage(container, SettingsPane::about, [](ProviderContainer& c, bool inPane) -> QWidget* {
        return new SettingsAboutScreen(c, inPane);
    });
    provideSettingsPage(container, SettingsPane::ai, [](ProviderContainer& c, bool inPane) -> QWidget* {
        return new SettingsAiScreen(c, inPane);
    });
    provideSettingsPage(container, SettingsPane::capture, [](ProviderContainer& c, bool inPane) -> QWidget* {
        return new SettingsCaptureScreen(c, inPane);
    });
    provideSettingsPage(container, SettingsPane::account, [](ProviderContainer& c, bool inPane) -> QWidget* {
        return new SettingsAccountScreen(c, inPane);
    });
    provideSettingsPage(container, SettingsPane::feedback, [](ProviderContainer& c, bool inPane) -> QWidget* {
        return new FeedbackScreen(c, inPane);
    });
    provideSettingsPage(container, SettingsPane::prompts, [](ProviderContainer& c, bool inPane) -> QWidget* {
        return new PromptSettingsScreen(c, inPane);
    });
    // The registry lives as long as its factories.
    ScreenRegistry* pages = &registry;
    provideSettingsPage(container, SettingsPane::trash, [pages](ProviderContainer&, bool inPane) {
        return pages->build(TrashScreenArgs{inPane});
    });
}

}  // namespace vellis
