#include "features/notes/NotePages.h"

#include "features/notes/NoteScreens.h"
#include "router/ScreenRegistry.h"

namespace vellis {

void registerNotePages(ScreenRegistry& registry) {
    registry.provideStandIn<LibraryScreenArgs>(QStringLiteral("Library"));
    registry.provide<NotebookScreenArgs>([](const NotebookScreenArgs& args) {
        if (args.folderId) return ScreenRegistry::standInPage(QStringLiteral("Folder"));
        return ScreenRegistry::standInPage(args.notebookId == u"all" ? QStringLiteral("All notes")
                                                                     : QStringLiteral("Notebook"));
    });
    registry.provideStandIn<SearchScreenArgs>(QStringLiteral("Search"));
    registry.provideStandIn<TrashScreenArgs>(QStringLiteral("Trash"));
    registry.provideStandIn<NoteViewScreenArgs>(QStringLiteral("Note"));
    registry.provideStandIn<NoteEditScreenArgs>(QStringLiteral("Edit note"));
    registry.provideStandIn<VersionHistoryScreenArgs>(QStringLiteral("Version history"));
    registry.provideStandIn<ComposeScreenArgs>(QStringLiteral("New note"));
    registry.provideStandIn<NoteReadingPaneArgs>(QStringLiteral("Note"));
}

}  // namespace vellis
