#pragma once

namespace vellis::downloadtext {

// Labels of a queued job.
inline constexpr const char* queuedAll = "AI models";
inline constexpr const char* queuedTranscript = "Transcription models";
inline constexpr const char* queuedLanguage = "Language model";

}  // namespace vellis::downloadtext
