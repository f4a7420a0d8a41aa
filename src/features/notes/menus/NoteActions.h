#pragma once

#include "core/data/model/Note.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

class QWidget;

namespace vellis {

class ProviderContainer;

// What the note menus do with one note. Every write goes through the repository; the store's
// announcements refresh the views. Actions that outlive their view (an "Undo") hold the container,
// never a widget; `context` only places dialogs and is checked before each one.

// Only ASCII letters, digits, blanks, "_" and "-" are kept, blanks trimmed; the fallback when
// nothing is left.
QString safeExportFileName(const QString& text, const QString& fallback);
// The extension a recording is exported under: the file name's last "." and 1 to 5 letters or
// digits, else ".m4a". Read from the last part of the path only, so no folder reaches it.
QString recordingExportExtension(const QString& path);

QCoro::Task<> renameNote(QWidget* context, ProviderContainer& container, Note note);
QCoro::Task<> setNotePinned(ProviderContainer& container, Note note, bool pinned);
// A copy at the end of the same notebook and folder, unpinned, without recording, alternate
// generation or versions.
QCoro::Task<> duplicateNote(ProviderContainer& container, Note note);
// To the Trash, then the toast "Moved to Trash" whose "Undo" restores it.
QCoro::Task<> trashNoteWithUndo(ProviderContainer& container, QString noteId);
// The toast "Moved to Trash" whose "Undo" restores the note.
void offerTrashUndo(ProviderContainer& container, QString noteId);

QCoro::Task<> copyNoteMarkdown(ProviderContainer& container, Note note);
// Asks where to save "<title>.md" and writes the note's Markdown there.
QCoro::Task<> shareNoteMarkdown(QWidget* context, ProviderContainer& container, Note note);
// Asks where to save a copy of the note's recording and copies it there.
QCoro::Task<> shareNoteAudio(QWidget* context, ProviderContainer& container, Note note);
// Removes the note's recording: its kept file (only one inside the app's own recordings folder),
// the note's reference, and its backup with the restored copies when the service agrees.
QCoro::Task<> deleteNoteAudio(ProviderContainer& container, Note note);

}  // namespace vellis
