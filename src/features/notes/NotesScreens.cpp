#include "features/notes/NotesScreens.h"

#include "base/framework/ProviderContainer.h"
#include "features/notes/EmbeddedEditor.h"
#include "features/notes/NoteScreens.h"
#include "features/notes/editor/NoteEditScreen.h"
#include "features/notes/editor/VellisEditor.h"
#include "features/notes/history/VersionHistoryScreen.h"
#include "features/notes/library/LibraryScreen.h"
#include "features/notes/notebook/NotebookScreen.h"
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
    registry->provide<NoteEditScreenArgs>([shared](const NoteEditScreenArgs& args) -> QWidget* {
        return new NoteEditScreen(*shared, args.noteId, std::nullopt, std::nullopt);
    });
    registry->provide<ComposeScreenArgs>([shared](const ComposeScreenArgs& args) -> QWidget* {
        return new NoteEditScreen(*shared, std::nullopt, args.notebookId, args.folderId);
    });
    container.read(embeddedEditorProvider)
        ->provide([shared](const EmbeddedEditorRequest& request) -> QWidget* {
            return new VellisEditor(*shared,
                                    EditorOptions{request.noteId, request.notebookId, request.folderId, true,
                                                  request.onSaved, request.onCancel});
        });
    registry->provide<LibraryScreenArgs>(
        [shared](const LibraryScreenArgs&) -> QWidget* { return new LibraryScreen(*shared); });
    registry->provide<NotebookScreenArgs>([shared](const NotebookScreenArgs& args) -> QWidget* {
        return new NotebookScreen(*shared, args.notebookId, args.folderId);
    });
}

}  // namespace vellis
