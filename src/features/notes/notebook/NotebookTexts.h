#pragma once

// The texts of the notebook screen, byte for byte.
namespace vellis::notebooktexts {

inline constexpr const char* allId = "all";
inline constexpr const char* emptyHint = "Nothing here yet.\nTap + to start a page.";
inline constexpr const char* folderFallback = "Folder";
inline constexpr const char* allNotesTitle = "All Notes";
inline constexpr const char* searchAll = "Search all notes";
inline constexpr const char* searchInPrefix = "Search in ";

}  // namespace vellis::notebooktexts
