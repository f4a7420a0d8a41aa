#pragma once

namespace vellis::layout {

// The measures of the two window layouts. The wide layout starts at 840 px (inclusive).
inline constexpr double wideThreshold = 840.0;
inline constexpr int railWidth = 68;
inline constexpr int dividerWidth = 1;
inline constexpr double listPaneFraction = 0.33;
inline constexpr double listPaneMin = 320.0;
inline constexpr double listPaneMax = 400.0;
inline constexpr double readingColumnNarrow = 600.0;
inline constexpr double readingColumnWideFraction = 0.88;
inline constexpr double readingColumnWideMax = 1040.0;

bool isExpandedWidth(double width);
// 0.33 of the shell's width, clamped to 320 … 400.
double listPaneWidth(double shellWidth);
// Width of the centred reading column.
double readingMeasureFor(bool expanded, double availableWidth);
// Where the reading pane begins in a window of this width; 0 in the narrow layout.
double readingPaneLeftFor(double windowWidth);

}  // namespace vellis::layout
