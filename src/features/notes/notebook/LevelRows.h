#pragma once

#include "core/data/model/Folder.h"
#include "core/data/model/Note.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace vellis {

// One level of the note tree: every note ("all"), a notebook's top level, or one of its folders.
struct NoteLevel {
    QString notebookId;  // "all" for every note
    std::optional<QString> folderId;

    bool isAll() const;
    // Which level a note reordering belongs to: the notebook id, "/", the folder id or "null".
    QString key() const;
    // Whether a note lies at this level itself (not in a sub-folder).
    bool holds(const Note& note) const;
};

// A row of a level's list.
struct LevelRow {
    enum class Kind { folder, note, emptyHint };
    Kind kind = Kind::emptyHint;
    Folder folder;
    int count = 0;  // a folder's notes, its whole subtree counted
    Note note;

    QString key() const;
    // The key of the row that shows this note.
    static QString noteKey(const QString& noteId);
};

namespace level {

// The notes of the folder and of every folder below it; a cycle of parent links ends the walk.
int folderNoteCount(const QString& folderId, const QList<Note>& notes, const QList<Folder>& folders);

// Folder rows of the level first, then its notes in list order; the hint alone when it holds
// neither. "all" shows every note and no folders.
QList<LevelRow> rows(const NoteLevel& level, const QList<Note>& notes, const QList<Folder>& folders);

// The order the reading pane steps through: the level's own notes in list order.
QStringList navigationOrder(const NoteLevel& level, const QList<Note>& notes);

// The level's own notes by position, pinned or not: where a reordering starts.
QStringList idsByPosition(const NoteLevel& level, const QList<Note>& notes);

// The rows of a reordering: the level's folder rows, then its notes in the working order, ids
// whose note has left the level skipped; the hint alone when nothing is left.
QList<LevelRow> manualRows(const NoteLevel& level, const QStringList& ids, const QList<Note>& notes,
                           const QList<Folder>& folders);

// The header title: the folder's name ("Folder" until it is known), else the notebook's name
// (while unknown, "All Notes" for "all", else empty).
QString title(const NoteLevel& level, const std::optional<QString>& notebookName,
              const QList<Folder>& folders);

QString searchHint(const NoteLevel& level, const QString& title);

}  // namespace level

}  // namespace vellis
