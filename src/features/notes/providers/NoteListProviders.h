#pragma once

#include "base/framework/AsyncEntry.h"
#include "base/framework/ProviderContainer.h"
#include "core/data/model/Folder.h"
#include "core/data/model/Note.h"
#include "core/data/model/NoteVersion.h"
#include "core/data/model/Notebook.h"
#include "core/data/notes/TrashedFolder.h"

#include <QList>
#include <QSet>
#include <QString>

#include <optional>

namespace vellis {

// The lists and details the interface shows, each read from the note store once and kept until
// the store announces a change to a table it reads (or the sort it follows changes): then it is
// dropped, and whatever shows it reads it again. Family members are keyed by notebook id ("all"
// for every note), note id or query.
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

// Drops, in one pass, every built entry above that reads one of the tables. The note store calls
// it for each of its announcements; nothing else needs to.
void invalidateNoteReaders(ProviderContainer& container, const QSet<QString>& tables);

}  // namespace vellis
