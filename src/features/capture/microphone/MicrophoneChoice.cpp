#include "features/capture/microphone/MicrophoneChoice.h"

namespace vellis {

std::optional<MicPreference> micPreferenceFor(InputDeviceKind kind) {
    switch (kind) {
        case InputDeviceKind::builtIn:
            return MicPreference::phone;
        case InputDeviceKind::bluetoothHandsFree:
        case InputDeviceKind::bluetoothLe:
            return MicPreference::bluetooth;
        case InputDeviceKind::wiredHeadset:
        case InputDeviceKind::lineIn:
            return MicPreference::wired;
        case InputDeviceKind::usb:
            return MicPreference::usb;
        case InputDeviceKind::other:
            break;
    }
    return std::nullopt;
}

RecordConfig micConfigFor(const std::optional<InputDevice>& device) {
    RecordConfig config;
    config.device = device;
    return config;
}

}  // namespace vellis
