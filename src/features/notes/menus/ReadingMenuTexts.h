/*
 * Holds the user-visible strings of the reading pane's menu, its two confirmation prompts and the
 * transcript panel as UTF-8 constants, which the menu code turns into QString when it uses them.
 */
#pragma once

// The reading pane's note menu and transcript panel, byte for byte.
namespace vellis::readingmenutexts {

inline constexpr const char* edit = "Edit";
inline constexpr const char* findReplace = "Find and replace";
inline constexpr const char* regenerate = "Regenerate";
inline constexpr const char* generateSummary = "Generate summary";
// Takes the place of generateSummary once the note's summary is not empty; the two are never
// offered together.
inline constexpr const char* regenerateSummary = "Regenerate summary";
inline constexpr const char* viewTranscript = "View transcript";
inline constexpr const char* versionHistory = "Version history";
inline constexpr const char* captureStats = "Capture stats";
inline constexpr const char* exportMarkdown = "Export Markdown";
inline constexpr const char* copyMarkdown = "Copy Markdown";
inline constexpr const char* exportAudio = "Export audio";
inline constexpr const char* deleteAudio = "Delete audio";
inline constexpr const char* settings = "Settings";
inline constexpr const char* deleteLabel = "Delete";

inline constexpr const char* deleteAudioTitle = "Delete audio?";
inline constexpr const char* deleteAudioMessage =
    "The original recording for this note will be removed. The note and transcript stay.";
// The prompt's button, kept apart from deleteLabel, the menu entry that trashes the whole note,
// although both read the same.
inline constexpr const char* deleteConfirm = "Delete";

inline constexpr const char* transcriptTitle = "TRANSCRIPT";
// Serves both as the panel's button and as the confirm label of the prompt that follows it.
inline constexpr const char* retranscribe = "Re-transcribe";
inline constexpr const char* retranscribeTitle = "Re-transcribe from audio?";
inline constexpr const char* retranscribeMessage =
    "This re-transcribes the original recording with your current settings and regenerates the note. The "
    "current version is saved to history, so you can restore it.";

}  // namespace vellis::readingmenutexts
