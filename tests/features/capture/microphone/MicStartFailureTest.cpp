#include "features/capture/microphone/MicStartFailure.h"
#include "features/capture/microphone/MicrophoneChoice.h"
#include "platform/channels/ChannelErrors.h"
#include "multimedia/QtAudioRecorder.h"

#include <gtest/gtest.h>

namespace vellis {

static void PrintTo(const MicStartFailure& failure, std::ostream* out) {
    *out << failure.title.toStdString();
}

namespace {

const MicStartFailure kNoMicrophone{
    "No microphone found", "Vellis couldn’t find a microphone to record from. Connect one and try again."};
const MicStartFailure kUnavailable{
    "Microphone unavailable",
    "Vellis couldn’t open your microphone. Another app may be using it — close it, then try again."};

TEST(MicStartFailure, TheErrorTextNamesTheFailure) {
    struct Case {
        const char* name;
        std::exception_ptr error;
        std::optional<MicStartFailure> expected;
    };
    const std::vector<Case> cases = {
        {"a gone input", std::make_exception_ptr(RecorderError("Input device not found: usb-mic")),
         kNoMicrophone},
        {"an impossible conversion",
         std::make_exception_ptr(VellisError("Format conversion is not possible.")), kNoMicrophone},
        {"an input that will not open",
         std::make_exception_ptr(
             RecorderError("PCM reader failed to initialize: the input could not be opened")),
         kUnavailable},
        {"another platform's reader",
         std::make_exception_ptr(VellisError("Unable to instantiate PCM reader")), kUnavailable},
        {"a session refusal", std::make_exception_ptr(VellisError("AVAudioSession setActive: failed")),
         kUnavailable},
        {"a route refusal", std::make_exception_ptr(VellisError("setPreferredInput: refused")), kUnavailable},
        {"both kinds: no microphone wins",
         std::make_exception_ptr(VellisError("setActive: failed; Input device not found")), kNoMicrophone},
        {"a platform error's message",
         std::make_exception_ptr(PlatformException("record", "setActive: failed")), kUnavailable},
        {"a platform error's details",
         std::make_exception_ptr(PlatformException("record", std::nullopt, "Input device not found")),
         kNoMicrophone},
        {"anything else", std::make_exception_ptr(VellisError("disk full")), std::nullopt},
        {"a platform error naming nothing", std::make_exception_ptr(PlatformException("record", "busy")),
         std::nullopt},
        {"not a standard error", std::make_exception_ptr(42), std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(classifyMicStartFailure(c.error), c.expected) << c.name;
    EXPECT_EQ(
        classifyMicStartFailure(QStringLiteral("PCM reader failed to initialize: reading the input failed")),
        kUnavailable);
}

TEST(MicStartFailure, APlatformErrorReadsAsItsMessageALineBreakAndItsDetails) {
    EXPECT_EQ(micFailureText(std::make_exception_ptr(PlatformException("c", "message", "details"))),
              "message\ndetails");
    EXPECT_EQ(micFailureText(std::make_exception_ptr(PlatformException("c"))), "\n");
}

TEST(MicrophoneChoice, EachKindStandsForItsPreference) {
    const std::pair<InputDeviceKind, std::optional<MicPreference>> cases[] = {
        {InputDeviceKind::builtIn, MicPreference::phone},
        {InputDeviceKind::bluetoothHandsFree, MicPreference::bluetooth},
        {InputDeviceKind::bluetoothLe, MicPreference::bluetooth},
        {InputDeviceKind::wiredHeadset, MicPreference::wired},
        {InputDeviceKind::lineIn, MicPreference::wired},
        {InputDeviceKind::usb, MicPreference::usb},
        {InputDeviceKind::other, std::nullopt},
    };
    for (const auto& [kind, preference] : cases) EXPECT_EQ(micPreferenceFor(kind), preference) << int(kind);
}

TEST(MicrophoneChoice, TheConfigurationRecordsRawSixteenKilohertzMonoFromTheChosenInput) {
    const RecordConfig defaults = micConfigFor(std::nullopt);
    EXPECT_EQ(defaults.sampleRate, 16'000);
    EXPECT_EQ(defaults.channels, 1);
    EXPECT_EQ(defaults.bitRate, 128'000);
    EXPECT_FALSE(defaults.autoGain);
    EXPECT_FALSE(defaults.echoCancel);
    EXPECT_FALSE(defaults.noiseSuppress);
    EXPECT_TRUE(defaults.pauseOnInterruption);
    EXPECT_FALSE(defaults.device);

    const InputDevice usb{"alsa_input.usb-Yeti-00.analog-stereo", "Yeti", InputDeviceKind::usb};
    RecordConfig expected = defaults;
    expected.device = usb;
    EXPECT_EQ(micConfigFor(usb), expected);
}

}  // namespace
}  // namespace vellis
