#include "app/AppNavigation.h"

#include "app/AppRouteTable.h"
#include "base/framework/ProviderContainer.h"
#include "features/account/AccountPages.h"
#include "features/capture/CapturePages.h"
#include "features/notes/NotePages.h"
#include "features/notes/NoteScreens.h"
#include "features/notes/NotesScreens.h"
#include "features/settings/SettingsPages.h"
#include "router/AppRouterProvider.h"
#include "router/ScreenRegistry.h"

namespace vellis {

void registerAppPages(ScreenRegistry& registry, ProviderContainer& container) {
    registerNotePages(registry);
    registerNotesScreens(container);
    registerCapturePages(registry);
    registerSettingsPages(registry, container);
    registerAccountPages(registry, container);
}

void installAppNavigation(ProviderContainer& container) {
    registerAppPages(*container.read(screenRegistryProvider), container);
    const auto router = container.read(appRouterProvider);
    router->setLocations(appRouteTable());
    router->go(LibraryScreenArgs{});
}

}  // namespace vellis
