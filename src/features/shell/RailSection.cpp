#include "features/shell/RailSection.h"

#include "features/notes/NoteScreens.h"
#include "features/settings/SettingsScreens.h"

namespace vellis {

RailSection railSectionOf(const Destination& destination) {
    const Screen& screen = destination.screen;
    if (screen.is<SearchScreenArgs>()) return RailSection::search;
    if (screen.is<TrashScreenArgs>()) return RailSection::trash;
    if (screen.is<SettingsHubScreenArgs>()) return RailSection::settings;
    if (const auto* page = screen.as<SettingsPageScreenArgs>();
        page && page->pane != SettingsPane::changePassword) {
        return RailSection::settings;
    }
    return RailSection::library;
}

Destination railSectionPage(RailSection section) {
    switch (section) {
        case RailSection::library:
            break;
        case RailSection::search:
            return SearchScreenArgs{};
        case RailSection::trash:
            return TrashScreenArgs{};
        case RailSection::settings:
            return SettingsHubScreenArgs{};
    }
    return LibraryScreenArgs{};
}

}  // namespace vellis
