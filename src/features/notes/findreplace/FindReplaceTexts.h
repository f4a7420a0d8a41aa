#pragma once

// The find-and-replace dialog's texts, byte for byte.
namespace vellis::findreplacetexts {

inline constexpr const char* title = "Find and replace";
inline constexpr const char* message =
    "Replaces every match in this note, including the summary and the transcript.";
inline constexpr const char* findHint = "Find";
inline constexpr const char* replaceHint = "Replace with";
inline constexpr const char* noMatches = "No matches";
inline constexpr const char* oneMatch = "%1 match";
inline constexpr const char* manyMatches = "%1 matches";
inline constexpr const char* replace = "Replace";
inline constexpr const char* replaceCount = "Replace %1";
inline constexpr const char* replacedOne = "Replaced %1 instance.";
inline constexpr const char* replacedMany = "Replaced %1 instances.";

}  // namespace vellis::findreplacetexts
