/*
 * Checks two functions that judge an audio source by its name alone: one sorts inputs into
 * built-in, USB, Bluetooth or other, the second picks out monitor sources.
 */
#include "platform/recorder/InputDevice.h"

#include <gtest/gtest.h>

namespace vellis {
namespace {

TEST(InputDevice, TheKindComesFromTheSoundServersSourceName) {
    // The USB device behind a PCI controller has both "pci" and "usb" in its name and must count
    // as USB, so finding "pci" does not settle the matter. Names that fit no pattern, the empty
    // one included, fall to other.
    const std::pair<const char*, InputDeviceKind> cases[] = {
        {"alsa_input.pci-0000_00_1f.3.analog-stereo", InputDeviceKind::builtIn},
        {"alsa_input.pci-0000_00_1f.3-platform-skl_hda_dsp_generic.HiFi__hw_sofhdadsp__source",
         InputDeviceKind::builtIn},
        {"alsa_input.platform-sound.analog-stereo", InputDeviceKind::builtIn},
        {"alsa_input.usb-Blue_Microphones_Yeti_Stereo_Microphone_REV8-00.analog-stereo",
         InputDeviceKind::usb},
        {"alsa_input.pci-0000_00_14.0-usb-0_2_1.0.mono-fallback", InputDeviceKind::usb},
        {"bluez_input.AC_80_0A_11_22_33.0", InputDeviceKind::bluetoothHandsFree},
        {"bluez_source.AC_80_0A_11_22_33.handsfree_head_unit", InputDeviceKind::bluetoothHandsFree},
        {"echo-cancel-source", InputDeviceKind::other},
        {"default", InputDeviceKind::other},
        {"", InputDeviceKind::other},
    };
    for (const auto& [id, kind] : cases) EXPECT_EQ(inputDeviceKindFromId(id), kind) << id;
}

TEST(InputDevice, MonitorSourcesAreNotMicrophones) {
    EXPECT_TRUE(isMonitorSource("alsa_output.pci-0000_00_1f.3.analog-stereo.monitor"));
    EXPECT_FALSE(isMonitorSource("alsa_input.pci-0000_00_1f.3.analog-stereo"));
    // The word alone does not make a monitor source.
    EXPECT_FALSE(isMonitorSource("monitor"));
}

}  // namespace
}  // namespace vellis
