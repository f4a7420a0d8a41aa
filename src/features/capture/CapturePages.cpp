#include "features/capture/CapturePages.h"

#include "features/capture/CaptureScreen.h"
#include "router/ScreenRegistry.h"

namespace vellis {

void registerCapturePages(ScreenRegistry& registry) {
    registry.provideStandIn<CaptureScreenArgs>(QStringLiteral("Capture"));
}

}  // namespace vellis
