#include "features/capture/CaptureController.h"

#include "core/framework/ProviderContainer.h"

#include <memory>

namespace vellis {

void CaptureController::cleanUp() {
    // Nothing is held between captures yet: no recorder, timer, stream or cloud request.
}

const Provider<CaptureController> captureControllerProvider{
    "captureController", [](Ref& ref) {
        auto controller = std::make_shared<CaptureController>();
        ref.onDispose([controller = std::weak_ptr<CaptureController>(controller)] {
            if (const auto alive = controller.lock()) alive->cleanUp();
        });
        return controller;
    }};

}  // namespace vellis
