#pragma once

#include "features/capture/settings/CaptureSettingEnums.h"
#include "platform/recorder/InputDevice.h"
#include "platform/recorder/RecordConfig.h"

#include <QString>

#include <optional>

namespace vellis {

// The microphone chosen for one recording: an input, or none for the system's default input, and
// whether the preferred input could not be used so the default one is used instead.
struct MicResolution {
    std::optional<InputDevice> device;
    bool fellBack = false;

    bool operator==(const MicResolution&) const = default;
};

// The microphone preference an input's kind stands for; none for kinds no preference names.
std::optional<MicPreference> micPreferenceFor(InputDeviceKind kind);

// How the preference is named to the user: "Phone microphone", "Bluetooth", "Wired headset",
// "USB microphone".
QString micPreferenceLabel(MicPreference preference);

// The recorder configuration for a resolved microphone: the default one, carrying the device
// when there is one.
RecordConfig micConfigFor(const std::optional<InputDevice>& device);

}  // namespace vellis
