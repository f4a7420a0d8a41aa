#pragma once

// The move sheet's texts, byte for byte.
namespace vellis::movetexts {

inline constexpr const char* moveToNotebook = "MOVE TO NOTEBOOK";
inline constexpr const char* moveToFolder = "MOVE TO FOLDER";
inline constexpr const char* moveFolder = "MOVE FOLDER";
inline constexpr const char* noteMoved = "Note moved";
inline constexpr const char* notebookMoved = "Notebook moved";
inline constexpr const char* folderMoved = "Folder moved";
inline constexpr const char* needAnotherNotebook = "You need another notebook to move this into.";
inline constexpr const char* newNotebook = "New notebook";
inline constexpr const char* ownNotebook = "Make this folder its own notebook";

}  // namespace vellis::movetexts
