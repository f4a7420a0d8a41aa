#include "features/capture/microphone/MicrophoneChoice.h"

#include "features/capture/CaptureTexts.h"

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

QString micPreferenceLabel(MicPreference preference) {
    switch (preference) {
        case MicPreference::phone:
            return capturetexts::phoneMicPreferenceLabel;
        case MicPreference::bluetooth:
            return capturetexts::bluetoothMicPreferenceLabel;
        case MicPreference::wired:
            return capturetexts::wiredMicPreferenceLabel;
        case MicPreference::usb:
            return capturetexts::usbMicPreferenceLabel;
    }
    return {};
}

RecordConfig micConfigFor(const std::optional<InputDevice>& device) {
    RecordConfig config;
    config.device = device;
    return config;
}

}  // namespace vellis
