#pragma once

#include <QtGlobal>

namespace vellis::audio {

// All audio inside the program is signed 16-bit little-endian mono PCM at 16 kHz, and every
// duration is derived from a byte count, so these numbers are shared by every audio helper.
inline constexpr int kSampleRate = 16'000;
inline constexpr int kBytesPerSample = 2;
inline constexpr int kBytesPerSecond = kSampleRate * kBytesPerSample;  // 32,000
inline constexpr int kFrameBytes = 1'024;                              // 512 samples, 32 ms
inline constexpr double kVoicedRms = 500.0;

// Milliseconds of audio in `bytes` of PCM, rounded to the nearest integer (halves up).
inline constexpr qint64 pcmDurationMs(qint64 bytes) {
    // bytes / 32,000 * 1,000 == bytes / 32; integer arithmetic keeps hours-long files exact.
    return (bytes + 16) / 32;
}

}  // namespace vellis::audio
