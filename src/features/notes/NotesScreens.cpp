#include "features/notes/NotesScreens.h"

#include "core/framework/ProviderContainer.h"
#include "features/notes/NoteScreens.h"
#include "features/notes/history/VersionHistoryScreen.h"
#include "features/notes/reading/NoteReadingPane.h"
#include "features/notes/reading/NoteViewScreen.h"
#include "features/notes/search/SearchScreen.h"
#include "features/notes/trash/TrashScreen.h"
#include "router/ScreenRegistry.h"

namespace vellis {

void registerNotesScreens(ProviderContainer& container) {
    const auto registry = container.read(screenRegistryProvider);
    ProviderContainer* shared = &container;
    registry->provide<NoteViewScreenArgs>([shared](const NoteViewScreenArgs& args) -> QWidget* {
        return new NoteViewScreen(*shared, args.noteId);
    });
    registry->provide<NoteReadingPaneArgs>([shared](const NoteReadingPaneArgs& args) -> QWidget* {
        return new NoteReadingPane(*shared, args.noteId, args.showBack, args.embedded);
    });
    registry->provide<SearchScreenArgs>(
        [shared](const SearchScreenArgs&) -> QWidget* { return new SearchScreen(*shared); });
    registry->provide<VersionHistoryScreenArgs>([shared](const VersionHistoryScreenArgs& args) -> QWidget* {
        return new VersionHistoryScreen(*shared, args.noteId, args.embedded);
    });
    registry->provide<TrashScreenArgs>(
        [shared](const TrashScreenArgs& args) -> QWidget* { return new TrashScreen(*shared, args.inPane); });
}

}  // namespace vellis
