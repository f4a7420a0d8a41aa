#pragma once

// The version history's texts, byte for byte.
namespace vellis::historytexts {

inline constexpr const char* heading = "VERSION HISTORY";
inline constexpr const char* clear = "Clear";
inline constexpr const char* noVersions =
    "No previous versions yet.\n\nA version is saved whenever you edit a note or regenerate it, so you can "
    "roll back.";
inline constexpr const char* prose = "Prose";
inline constexpr const char* outline = "Outline";
inline constexpr const char* today = "Today, ";
inline constexpr const char* yesterday = "Yesterday, ";
inline constexpr const char* empty = "Empty";
inline constexpr const char* ellipsis = "…";
inline constexpr const char* restoreThisVersion = "Restore this version";
inline constexpr const char* restoreTitle = "Restore this version?";
inline constexpr const char* restoreMessage =
    "Your current version is saved to history first, so you can undo this.";
inline constexpr const char* restore = "Restore";
inline constexpr const char* restored = "Version restored";
inline constexpr const char* clearTitle = "Clear version history?";
inline constexpr const char* clearMessage =
    "Every saved version of this note will be permanently deleted. The note itself is unaffected.";

}  // namespace vellis::historytexts
