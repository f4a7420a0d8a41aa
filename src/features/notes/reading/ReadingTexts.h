#pragma once

// The reading pane's and search screen's texts, byte for byte.
namespace vellis::readingtexts {

inline constexpr const char* noteNotFound = "Note not found.";
inline constexpr const char* edit = "Edit";
inline constexpr const char* stillBeingCreated = "This note is still being created.";
inline constexpr const char* metaSeparator = " · ";
inline constexpr const char* format = "FORMAT";
inline constexpr const char* outline = "Outline";
inline constexpr const char* prose = "Prose";
inline constexpr const char* notFinished = "Not finished";
inline constexpr const char* shapingUnfinished =
    "The transcript is saved, but shaping didn’t finish. Use the 'Regenerate' option from the note’s "
    "menu to retry.";
inline constexpr const char* finishNote = "Finish note";
inline constexpr const char* notGenerated =
    "This note hasn’t been generated yet. Regenerate it from the original recording.";
inline constexpr const char* generateFromAudio = "Generate from audio";
inline constexpr const char* noSavedAudio =
    "This note hasn’t been generated, and there’s no saved audio to regenerate it from.";
inline constexpr const char* downloadModels = "Download the AI models in Settings to regenerate.";
inline constexpr const char* cloudOrModels =
    "Regenerate runs in the cloud or on-device — turn on cloud processing in Settings, or download the AI "
    "models.";
// Ours: the recording of a pending note exists only as a backup that could not be restored.
inline constexpr const char* recordingNotDownloaded = "The recording could not be downloaded.";

inline constexpr const char* searchHint = "Search your notes";
inline constexpr const char* searchEmpty = "Find a word, a name, a phrase.";
inline constexpr const char* noMatches = "No matches.";

}  // namespace vellis::readingtexts
