#pragma once

class QWidget;

namespace vellis {

class ProviderContainer;

// The room below the last row of a list screen: the dock's 118 px plus the height of the audio
// player bar and, in the narrow layout, the capture mini bar.
int listBottomBars(const QWidget* context, ProviderContainer& container);
inline constexpr int kListDockRoom = 118;
// Above the first row.
inline constexpr int kListTopRoom = 6;

}  // namespace vellis
