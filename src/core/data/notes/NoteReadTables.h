#pragma once

#include "core/data/database/NoteTables.h"

#include <QSet>
#include <QString>

// The tables each repository read looks at, kept next to the queries so that views can tell which
// table announcements concern what they show.
namespace vellis::notereads {

// getAllNotes, getNotesInNotebook, their pages, getAllNotesCount: a visible note's folder and
// notebook count.
inline QSet<QString> noteList() {
    return {notetables::notes, notetables::folders, notetables::notebooks};
}
// getNotebooks, getTrashedNotebooks: each notebook's count and modified time read its notes.
inline QSet<QString> notebookList() {
    return {notetables::notebooks, notetables::notes, notetables::folders};
}
// getNotebookName.
inline QSet<QString> notebookName() {
    return {notetables::notebooks};
}
// getFolders.
inline QSet<QString> folderList() {
    return {notetables::folders};
}
// getTrash: the trashed notes themselves.
inline QSet<QString> trash() {
    return {notetables::notes};
}
// getTrashedFolders: top-most trashed folders of live notebooks, with their notes counted.
inline QSet<QString> trashedFolders() {
    return {notetables::folders, notetables::notebooks, notetables::notes};
}
// getNote: the note row and its blocks.
inline QSet<QString> note() {
    return {notetables::notes, notetables::noteBlocks};
}
// getNoteVersions.
inline QSet<QString> noteVersions() {
    return {notetables::noteVersions};
}
// search: the full-text rows change with their note's blocks, which is what a write announces.
inline QSet<QString> search() {
    return {notetables::notesFts, notetables::noteBlocks, notetables::notes, notetables::folders,
            notetables::notebooks};
}

}  // namespace vellis::notereads
