#pragma once

namespace vellis::capturekeys {

// The preference keys of the capture settings.
inline constexpr const char* asrModel = "capture_asr_model";
inline constexpr const char* gemmaBackend = "capture_gemma_backend";
inline constexpr const char* asrBackend = "capture_asr_backend";
inline constexpr const char* asrGpuDevice = "capture_asr_gpu_device";
inline constexpr const char* segmentSeconds = "capture_segment_seconds";
inline constexpr const char* maxRecordingSeconds = "capture_max_recording_seconds";
inline constexpr const char* defaultStyle = "capture_default_style";
inline constexpr const char* streamingPreview = "capture_streaming_preview";
inline constexpr const char* keepSourceAudio = "capture_keep_source_audio";
inline constexpr const char* cloudProcessing = "capture_cloud_processing";
inline constexpr const char* cloudAsrMode = "capture_cloud_asr_mode";
inline constexpr const char* detectSpeakers = "capture_detect_speakers";
inline constexpr const char* generateSummaries = "capture_generate_summaries";
inline constexpr const char* keepScreenOn = "capture_keep_screen_on";
inline constexpr const char* backupOverCellular = "backup_over_cellular";
inline constexpr const char* micPreference = "capture_mic_preference";
inline constexpr const char* micDeviceId = "capture_mic_device_id";
inline constexpr const char* micDeviceLabel = "capture_mic_device_label";
inline constexpr const char* llmModel = "capture_llm_model";

}  // namespace vellis::capturekeys
