#pragma once

#include "core/framework/ProviderContainer.h"
#include "core/data/model/Folder.h"
#include "core/data/model/Note.h"
#include "core/data/model/NoteVersion.h"
#include "core/data/model/Notebook.h"
#include "core/data/notes/TrashedFolder.h"
#include "features/notes/providers/AsyncEntry.h"

#include <QList>
#include <QString>

#include <optional>

namespace vellis {

// The lists and details the interface shows, each read from the note store once and kept until
// one of the refresh helpers (or a change of the sort it follows) invalidates it. Family members
// are keyed by notebook id ("all" for every note), note id or query.
extern const AsyncProvider<QList<Notebook>> notebooksProvider;
extern const ProviderFamily<AsyncEntry<QString>, QString> notebookNameProvider;
extern const AsyncProvider<int> allNotesCountProvider;
extern const ProviderFamily<AsyncEntry<QList<Note>>, QString> notebookNotesProvider;
extern const ProviderFamily<AsyncEntry<QList<Folder>>, QString> foldersProvider;
extern const ProviderFamily<AsyncEntry<std::optional<Note>>, QString> noteProvider;
extern const AsyncProvider<QList<Note>> trashProvider;
extern const AsyncProvider<QList<Notebook>> trashedNotebooksProvider;
extern const AsyncProvider<QList<TrashedFolder>> trashedFoldersProvider;
extern const ProviderFamily<AsyncEntry<QList<NoteVersion>>, QString> noteVersionsProvider;
extern const ProviderFamily<AsyncEntry<QList<Note>>, QString> searchProvider;

// After a write, drop every list and detail above so that whatever shows them loads them again.
// The three differ only in who calls them: a view, a controller or entry, or an action that runs
// outside both. The note store itself and its path, key and node id are left alone.
void refreshNotesData(ProviderContainer& container);
void refreshNotesRef(Ref& ref);
void refreshNotesContainer(ProviderContainer& container);

}  // namespace vellis
