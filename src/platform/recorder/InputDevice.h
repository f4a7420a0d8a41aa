#pragma once

#include <QString>

namespace vellis {

// What kind of microphone an input is, as far as the platform can tell.
enum class InputDeviceKind { builtIn, bluetoothHandsFree, bluetoothLe, wiredHeadset, lineIn, usb, other };

// One input the recorder can record from.
struct InputDevice {
    QString id;
    QString label;
    InputDeviceKind kind = InputDeviceKind::other;

    bool operator==(const InputDevice&) const = default;
};

// The kind of an input told by its id alone: sound-server source names carry the bus the device
// hangs on ("bluez_input.…", "alsa_input.usb-…", "alsa_input.pci-…"). Anything else is other.
InputDeviceKind inputDeviceKindFromId(const QString& id);

// A sound server's monitor source records what the machine plays, not a microphone.
bool isMonitorSource(const QString& id);

}  // namespace vellis
