#pragma once

// The note store's own texts, byte for byte.
namespace vellis::notestexts {

inline constexpr const char* scanningFolder = "Scanning folder…";
inline constexpr const char* importingNotes = "Importing notes… ";
inline constexpr const char* allNotes = "All Notes";
inline constexpr const char* notebookFallback = "Notebook";

// The recovery gate, shown after an unreadable library was set aside: its body says why.
inline constexpr const char* recoveryTitle = "Your library could not be unlocked";
inline constexpr const char* recoveryBody =
    "The existing library could not be opened with this device’s key. It was set aside next to "
    "the database, and Vellis can continue with an empty library.";
inline constexpr const char* recoveryBodyDamaged =
    "The existing library is damaged and could not be opened. It was set aside next to the "
    "database, and Vellis can continue with an empty library.";
inline constexpr const char* recoveryContinue = "Continue with an empty library";
inline constexpr const char* recoveryQuit = "Quit Vellis";

}  // namespace vellis::notestexts
