#pragma once

// The texts of the note, folder and notebook menus and their actions, byte for byte.
namespace vellis::menutexts {

inline constexpr const char* rename = "Rename";
inline constexpr const char* pin = "Pin";
inline constexpr const char* unpin = "Unpin";
inline constexpr const char* duplicate = "Duplicate";
inline constexpr const char* exportMarkdown = "Export Markdown";
inline constexpr const char* moveTo = "Move to…";
inline constexpr const char* deleteLabel = "Delete";
inline constexpr const char* move = "Move…";
inline constexpr const char* exportEllipsis = "Export…";
inline constexpr const char* settings = "Settings";
inline constexpr const char* deleteFolder = "Delete folder";
inline constexpr const char* moveToFolder = "Move to folder…";
inline constexpr const char* deleteNotebook = "Delete notebook";

inline constexpr const char* stillBeingCreated = "This note is still being created.";
inline constexpr const char* movedToTrash = "Moved to Trash";
inline constexpr const char* undo = "Undo";
inline constexpr const char* notebookMovedToTrash = "Notebook moved to Trash";
inline constexpr const char* onlyNotebook = "You can't delete your only notebook.";
inline constexpr const char* duplicated = "Duplicated “%1”";
inline constexpr const char* duplicateSuffix = " (duplicate)";

inline constexpr const char* noteTitleHint = "Note title";
inline constexpr const char* renameNote = "Rename note";
inline constexpr const char* folderNameHint = "Folder name";
inline constexpr const char* renameFolder = "Rename folder";
inline constexpr const char* newFolder = "New folder";
inline constexpr const char* notebookNameHint = "Notebook name";
inline constexpr const char* renameNotebook = "Rename notebook";
inline constexpr const char* newNotebook = "New notebook";
inline constexpr const char* save = "Save";
inline constexpr const char* create = "Create";

inline constexpr const char* deleteFolderTitle = "Delete \"%1\"?";
inline constexpr const char* deleteFolderMessage =
    "The folder and everything inside it move to the Trash. You can restore it — contents intact — anytime.";
inline constexpr const char* deleteConfirm = "Delete";
inline constexpr const char* trashNotebookTitle = "Move \"%1\" to Trash?";
inline constexpr const char* trashEmptyNotebookMessage =
    "The notebook moves to the Trash. You can restore it anytime.";
inline constexpr const char* trashNotebookMessage =
    "The notebook and all %1 %2 inside it move to the Trash. You can restore it anytime.";
inline constexpr const char* note = "note";
inline constexpr const char* notes = "notes";
inline constexpr const char* moveToTrash = "Move to Trash";

inline constexpr const char* copiedToClipboard = "Copied to clipboard";
inline constexpr const char* noteExported = "Note exported";
inline constexpr const char* audioExported = "Audio exported";
inline constexpr const char* noRecording = "No recording is available to export.";
inline constexpr const char* downloadFirst = "Download the recording first, then export it.";

}  // namespace vellis::menutexts
