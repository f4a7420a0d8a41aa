/*
 * Holds the merge dialog's wording as narrow strings, which the dialog decodes with
 * QString::fromUtf8. The apostrophe in the discard text is not ASCII, so the file must stay UTF-8
 * and a Latin-1 conversion would garble it.
 */
#pragma once

namespace vellis::mergetexts {

inline constexpr const char* title = "Merge your notes?";
inline constexpr const char* message =
    "This device already has notes, and your account has synced notes too. Choose how to combine them.";
inline constexpr const char* autoMergeLabel = "Auto-merge";
inline constexpr const char* recommended = "Recommended";
inline constexpr const char* autoMergeDescription =
    "Combine notebooks and folders that share a name without overwriting duplicates.";
inline constexpr const char* keepSeparateLabel = "Keep separate";
inline constexpr const char* keepSeparateDescription = "Leave the synced notebooks beside your local ones.";
inline constexpr const char* discardLocalLabel = "Discard local notes";
// Promises a move that can be undone, so this text has to change together with what discardLocal
// does.
inline constexpr const char* discardLocalDescription =
    "Move this device’s notes to the Trash and keep only the synced notes. You can recover them from the "
    "Trash.";
inline constexpr const char* confirm = "Confirm";

}  // namespace vellis::mergetexts
