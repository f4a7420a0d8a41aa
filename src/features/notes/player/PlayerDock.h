#pragma once

#include "ui/theme/VellisTheme.h"

#include <QRect>

class QPainter;

namespace vellis {

// Room above a player bar for the shadow it casts upwards.
inline constexpr int kDockShadowBand = 8;

// The raised surface both player bars sit on: the surface colour under a hairline top border,
// with a soft shadow above it, stronger in the dark theme. `rect` is the whole bar, shadow band
// included.
void paintPlayerDock(QPainter& painter, const QRect& rect, const VellisTheme& theme);

}  // namespace vellis
