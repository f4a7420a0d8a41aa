#pragma once

// The texts of the library home, byte for byte.
namespace vellis::librarytexts {

inline constexpr const char* wordmark = "Vellis";
inline constexpr const char* searchAll = "Search all notes";
inline constexpr const char* allNotes = "All Notes";
inline constexpr const char* notebooksHeading = "NOTEBOOKS";
inline constexpr const char* syncing = "Syncing your notes\u2026";

}  // namespace vellis::librarytexts
