#pragma once

// The trash screen's texts, byte for byte.
namespace vellis::trashtexts {

inline constexpr const char* title = "Trash";
inline constexpr const char* empty = "Empty";
inline constexpr const char* trashIsEmpty = "Trash is empty.";
inline constexpr const char* notebooks = "NOTEBOOKS";
inline constexpr const char* folders = "FOLDERS";
inline constexpr const char* notes = "NOTES";
inline constexpr const char* restore = "Restore";
inline constexpr const char* deletePermanently = "Delete permanently";
inline constexpr const char* justNow = "just now";
inline constexpr const char* deleteConfirm = "Delete";
inline constexpr const char* noteGone = "This permanently removes the note. This cannot be undone.";
inline constexpr const char* folderGone =
    "This permanently removes the folder and every note inside it. This cannot be undone.";
inline constexpr const char* emptyNotebookGone =
    "This permanently removes the notebook. This cannot be undone.";
inline constexpr const char* emptyTitle = "Empty the Trash?";
inline constexpr const char* emptyMessage =
    "This permanently removes every note in the Trash. This cannot be undone.";
inline constexpr const char* emptyConfirm = "Empty trash";

}  // namespace vellis::trashtexts
