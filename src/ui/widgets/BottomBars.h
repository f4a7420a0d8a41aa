#pragma once

namespace vellis {

// Each bar that floats over the bottom of scrolling content takes this much room.
inline constexpr int kBottomBarHeight = 64;

// Room to leave at the bottom of scrolling content for the audio player's mini bar (when the
// player holds a note) and, unless the caller leaves it out, the capture mini bar: 0, 64 or 128.
int bottomBarsInset(bool audioPlayerHoldsNote, bool captureMiniBarShown, bool includeCapture = true);

// Whether the capture mini bar shows: never while the capture view is open as a page or inside
// the reading pane; otherwise while a capture records or processes.
bool captureMiniBarVisible(bool captureScreenActive, bool captureInPane, bool captureRecordingOrProcessing);

}  // namespace vellis
