#include "features/capture/microphone/InputDevicesProvider.h"

#include "base/framework/ProviderContainer.h"
#include "multimedia/QtAudioRecorder.h"

namespace vellis {
namespace {

QCoro::Task<QList<InputDevice>> listOrNothing(AudioRecorder& recorder) {
    try {
        co_return co_await recorder.listInputDevices();
    } catch (...) {
        co_return QList<InputDevice>();
    }
}

QCoro::Task<> disposeQuietly(AudioRecorder& recorder) {
    try {
        co_await recorder.dispose();
    } catch (...) {
    }
}

}  // namespace

const Provider<AudioRecorderFactory> audioRecorderFactoryProvider{
    "audioRecorderFactory", [](Ref&) {
        return std::make_shared<AudioRecorderFactory>(
            []() -> std::unique_ptr<AudioRecorder> { return std::make_unique<QtAudioRecorder>(); });
    }};

const AsyncProvider<QList<InputDevice>> inputDevicesProvider{
    "inputDevices", [](Ref& ref) -> QCoro::Task<QList<InputDevice>> {
        const std::unique_ptr<AudioRecorder> recorder = (*ref.watch(audioRecorderFactoryProvider))();
        const QList<InputDevice> devices = co_await listOrNothing(*recorder);
        co_await disposeQuietly(*recorder);
        co_return devices;
    }};

}  // namespace vellis
