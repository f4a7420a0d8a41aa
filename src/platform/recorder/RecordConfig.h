#pragma once

#include "platform/recorder/InputDevice.h"

#include <optional>

namespace vellis {

// How a recording is made: a 16-bit PCM stream at 16 kHz mono with no processing of the signal,
// paused by interruptions, from `device` or, without one, the system's default input.
struct RecordConfig {
    int sampleRate = 16'000;
    int channels = 1;
    int bitRate = 128'000;
    bool autoGain = false;
    bool echoCancel = false;
    bool noiseSuppress = false;
    bool pauseOnInterruption = true;
    std::optional<InputDevice> device;

    bool operator==(const RecordConfig&) const = default;
};

}  // namespace vellis
