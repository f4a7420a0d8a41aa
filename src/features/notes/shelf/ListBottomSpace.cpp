#include "features/notes/shelf/ListBottomSpace.h"

#include "base/framework/ProviderContainer.h"

#include "features/capture/CaptureController.h"
#include "features/capture/CaptureInPaneController.h"
#include "features/notes/player/AudioPlayerProviders.h"
#include "features/shell/ShellScope.h"
#include "ui/widgets/BottomBars.h"

namespace vellis {

int listBottomBars(const QWidget* context, ProviderContainer& container) {
    const auto capture = container.read(captureControllerProvider);
    const bool miniBar = captureMiniBarVisible(container.read(captureScreenActiveProvider)->state(),
                                               container.read(captureInPaneProvider)->state().has_value(),
                                               capture->isRecording() || capture->isProcessing());
    const bool playerHoldsNote = container.read(audioPlayerControllerProvider)->state().id.has_value();
    return bottomBarsInset(playerHoldsNote, miniBar, !isExpanded(context));
}

}  // namespace vellis
