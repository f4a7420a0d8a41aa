#include "ui/widgets/BottomBars.h"

namespace vellis {

int bottomBarsInset(bool audioPlayerHoldsNote, bool captureMiniBarShown, bool includeCapture) {
    int inset = audioPlayerHoldsNote ? kBottomBarHeight : 0;
    if (includeCapture && captureMiniBarShown) inset += kBottomBarHeight;
    return inset;
}

bool captureMiniBarVisible(bool captureScreenActive, bool captureInPane, bool captureRecordingOrProcessing) {
    if (captureScreenActive || captureInPane) return false;
    return captureRecordingOrProcessing;
}

}  // namespace vellis
