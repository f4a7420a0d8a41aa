#pragma once

namespace vellis::channels {

// The four channels between the program and the host application around it.
inline constexpr const char* recording = "app.vellis/recording";
inline constexpr const char* processing = "app.vellis/processing";
inline constexpr const char* deviceStats = "app.vellis/device_stats";
inline constexpr const char* audioEncoder = "app.vellis/audio_encoder";

}  // namespace vellis::channels
