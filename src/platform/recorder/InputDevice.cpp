#include "platform/recorder/InputDevice.h"

#include <QRegularExpression>

namespace vellis {

InputDeviceKind inputDeviceKindFromId(const QString& id) {
    static const QRegularExpression bluetooth(QStringLiteral("^bluez_"),
                                              QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression usb(QStringLiteral("(^|[._-])usb-"),
                                        QRegularExpression::CaseInsensitiveOption);
    // Sound chips on the main board: PCI, or a system-on-chip's own audio ("platform-").
    static const QRegularExpression onBoard(QStringLiteral("^alsa_input\\.(pci|platform)-"),
                                            QRegularExpression::CaseInsensitiveOption);
    // Bluetooth inputs are hands-free profiles: the music profile has no microphone.
    if (bluetooth.match(id).hasMatch()) return InputDeviceKind::bluetoothHandsFree;
    if (usb.match(id).hasMatch()) return InputDeviceKind::usb;
    if (onBoard.match(id).hasMatch()) return InputDeviceKind::builtIn;
    return InputDeviceKind::other;
}

bool isMonitorSource(const QString& id) {
    return id.endsWith(QLatin1String(".monitor"));
}

}  // namespace vellis
