#pragma once

// The texts of manual ordering and of the list sort menus, byte for byte.
namespace vellis::manualtexts {

inline constexpr const char* cancel = "Cancel";
inline constexpr const char* sort = "Sort";
inline constexpr const char* done = "Done";
inline constexpr const char* dateCreated = "Date created";
inline constexpr const char* lastModified = "Last modified";
inline constexpr const char* title = "Title";
inline constexpr const char* manualOrder = "Manual order";

}  // namespace vellis::manualtexts
