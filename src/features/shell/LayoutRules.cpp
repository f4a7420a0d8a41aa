#include "features/shell/LayoutRules.h"

#include <algorithm>

namespace vellis::layout {

bool isExpandedWidth(double width) {
    return width >= wideThreshold;
}

double listPaneWidth(double shellWidth) {
    return std::clamp(listPaneFraction * shellWidth, listPaneMin, listPaneMax);
}

double readingMeasureFor(bool expanded, double availableWidth) {
    if (!expanded) return readingColumnNarrow;
    return std::min(readingColumnWideFraction * availableWidth, readingColumnWideMax);
}

double readingPaneLeftFor(double windowWidth) {
    if (!isExpandedWidth(windowWidth)) return 0.0;
    return listPaneWidth(windowWidth) + railWidth + dividerWidth;
}

}  // namespace vellis::layout
