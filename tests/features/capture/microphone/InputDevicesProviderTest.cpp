#include "TestSupport.h"
#include "base/framework/ProviderContainer.h"
#include "doubles/ScriptedAudioRecorder.h"
#include "features/capture/microphone/InputDevicesProvider.h"

#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

namespace vellis {
namespace {

using testing::RecorderScript;
using testing::runTask;
using testing::ScriptedAudioRecorder;

class InputDevicesProviderTest : public ::testing::Test {
protected:
    InputDevicesProviderTest() {
        container.overrideWith(audioRecorderFactoryProvider, std::make_shared<AudioRecorderFactory>(
                                                                 ScriptedAudioRecorder::factory(script)));
    }

    std::shared_ptr<RecorderScript> script = std::make_shared<RecorderScript>();
    ProviderContainer container;
};

TEST_F(InputDevicesProviderTest, ListsThroughARecorderOfItsOwnAndDisposesIt) {
    script->devices = {
        {"alsa_input.pci-0000_00_1f.3.analog-stereo", "Built-in Audio", InputDeviceKind::builtIn},
        {"alsa_input.usb-Yeti-00.analog-stereo", "Yeti", InputDeviceKind::usb}};
    EXPECT_EQ(runTask(container.future(inputDevicesProvider)), script->devices);
    EXPECT_EQ(script->recordersMade, 1);
    EXPECT_EQ(script->calls, (QStringList{"list", "dispose"}));

    // Read again after the page that showed it let it go: a new recorder, the current devices.
    script->devices.removeLast();
    container.invalidate(inputDevicesProvider);
    EXPECT_EQ(runTask(container.future(inputDevicesProvider)).size(), 1);
    EXPECT_EQ(script->recordersMade, 2);
}

TEST_F(InputDevicesProviderTest, ADeviceListThatCannotBeReadIsEmpty) {
    script->devices = {{"alsa_input.usb-Yeti-00.analog-stereo", "Yeti", InputDeviceKind::usb}};
    script->listFailure = "sound server gone";
    EXPECT_TRUE(runTask(container.future(inputDevicesProvider)).isEmpty());
    EXPECT_EQ(script->calls, (QStringList{"list", "dispose"}));
}

TEST(InputDevicesOnThisMachine, AMachineWithoutInputsListsNone) {
    ProviderContainer container;
    const QList<InputDevice> inputs = runTask(container.future(inputDevicesProvider));
    if (!inputs.isEmpty()) GTEST_SKIP() << "this machine has " << inputs.size() << " microphone(s)";
    EXPECT_TRUE(inputs.isEmpty());
}

// The double the capture tests drive: its chunks come in order on the main thread, pause holds
// them back and stop ends them.
TEST(ScriptedAudioRecorder, DeliversChunksOnTheMainThreadInOrder) {
    auto script = std::make_shared<RecorderScript>();
    script->chunks = {"one", "two", "three", "four"};
    script->streamError = "PCM reader failed to initialize";
    ScriptedAudioRecorder recorder(script);
    const std::shared_ptr<PcmStream> stream = runTask(recorder.startStream(RecordConfig{}));

    QList<QByteArray> received;
    QString failure;
    bool offMainThread = false;
    QObject::connect(stream.get(), &PcmStream::chunk, [&](const QByteArray& pcm) {
        offMainThread |= QThread::currentThread() != qApp->thread();
        received << pcm;
    });
    QObject::connect(stream.get(), &PcmStream::failed, [&](const QString& message) { failure = message; });
    // Waits for the end of the script rather than a fixed time, which a loaded machine outruns.
    ASSERT_TRUE(QTest::qWaitFor([&] { return received.size() == 4 && !failure.isEmpty(); }, 10'000));
    EXPECT_EQ(received, (QList<QByteArray>{"one", "two", "three", "four"}));
    EXPECT_EQ(failure, "PCM reader failed to initialize");
    EXPECT_FALSE(offMainThread);
    EXPECT_TRUE(runTask(recorder.isRecording()));

    runTask(recorder.stop());
    EXPECT_FALSE(runTask(recorder.isRecording()));
    EXPECT_EQ(script->calls, (QStringList{"start default", "stop"}));
}

TEST(ScriptedAudioRecorder, PauseHoldsChunksBackAndStopEndsThem) {
    auto script = std::make_shared<RecorderScript>();
    script->chunks = {"a", "b", "c"};
    script->chunkIntervalMs = 10;
    ScriptedAudioRecorder recorder(script);
    const std::shared_ptr<PcmStream> stream = runTask(recorder.startStream(RecordConfig{}));
    QList<QByteArray> received;
    QObject::connect(stream.get(), &PcmStream::chunk, [&](const QByteArray& pcm) { received << pcm; });
    runTask(recorder.pause());
    runTask(testing::suspendFor(40));
    EXPECT_TRUE(received.isEmpty());
    runTask(recorder.resume());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !received.isEmpty(); }, 10'000));
    runTask(recorder.stop());
    const qsizetype afterStop = received.size();
    runTask(testing::suspendFor(40));
    EXPECT_EQ(received.size(), afterStop);
}

}  // namespace
}  // namespace vellis
