#include "features/settings/RunningCapture.h"

#include "base/framework/ProviderContainer.h"
#include "features/capture/CaptureController.h"

#include <QPointer>

namespace vellis {

namespace {

QCoro::Task<> discardRunning(QPointer<ProviderContainer> container) {
    if (!container) co_return;
    const auto capture = container->read(captureControllerProvider);
    co_await capture->discard();
}

}  // namespace

const Provider<RunningCapture> runningCaptureProvider{
    "runningCapture", [](Ref& ref) {
        auto running = std::make_shared<RunningCapture>();
        QPointer<ProviderContainer> container(&ref.container());
        running->busyOnDevice = [container] {
            if (!container) return false;
            const auto capture = container->read(captureControllerProvider);
            return (capture->isRecording() || capture->isProcessing()) && !capture->viaCloud();
        };
        running->discard = [container] { return discardRunning(container); };
        return running;
    }};

}  // namespace vellis
