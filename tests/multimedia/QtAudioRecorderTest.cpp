/*
 * Tests the recorder in this process against whatever sound inputs the machine has, without
 * recording anything. It covers the permission answer, the device list and the message of a start
 * that finds no input. The tests therefore have to hold both with and without a microphone.
 */
#include "TestSupport.h"
#include "multimedia/QtAudioRecorder.h"

#include <gtest/gtest.h>

namespace vellis {
namespace {

using testing::runTask;

// Returns the recorder's message, or an empty string when the start succeeds, so an unexpected
// success fails the callers' search for the words.
QString startFailure(QtAudioRecorder& recorder, RecordConfig config) {
    try {
        runTask(recorder.startStream(std::move(config)));
    } catch (const RecorderError& error) {
        return error.message();
    }
    return {};
}

TEST(QtAudioRecorder, PermissionIsAlwaysGranted) {
    QtAudioRecorder recorder;
    EXPECT_TRUE(runTask(recorder.hasPermission()));
}

TEST(QtAudioRecorder, ListsMicrophonesWithTheirKindAndNoMonitorSources) {
    QtAudioRecorder recorder;
    const QList<InputDevice> inputs = runTask(recorder.listInputDevices());
    // On a machine without inputs the list is empty and the loop has nothing to check.
    for (const InputDevice& input : inputs) {
        EXPECT_FALSE(isMonitorSource(input.id)) << input.id.toStdString();
        EXPECT_EQ(input.kind, inputDeviceKindFromId(input.id)) << input.id.toStdString();
    }
    runTask(recorder.dispose());
}

// The capture tells "no microphone" from "microphone busy" by these words.
TEST(QtAudioRecorder, AnInputThatHasGoneIsReportedAsNotFound) {
    QtAudioRecorder recorder;
    RecordConfig config;
    config.device =
        InputDevice{"alsa_input.usb-Unplugged_Mic-00.mono-fallback", "Unplugged", InputDeviceKind::usb};
    EXPECT_TRUE(startFailure(recorder, config).contains("Input device not found"));
    EXPECT_FALSE(runTask(recorder.isRecording()));
}

TEST(QtAudioRecorder, WithoutAnyInputTheDefaultOneIsNotFound) {
    QtAudioRecorder recorder;
    // With a microphone present the default input would be found and the start could succeed, so
    // the test applies only when the list is empty.
    if (!runTask(recorder.listInputDevices()).isEmpty()) GTEST_SKIP() << "this machine has a microphone";
    EXPECT_TRUE(startFailure(recorder, RecordConfig{}).contains("Input device not found"));
    EXPECT_FALSE(runTask(recorder.isRecording()));
    // Stopping what never started is harmless.
    runTask(recorder.stop());
    runTask(recorder.dispose());
}

}  // namespace
}  // namespace vellis
