#pragma once

#include "ui/theme/VellisColors.h"

#include <QRectF>

#include <optional>

class QPainter;
class QVariantAnimation;
class QWidget;

namespace vellis {

// The thin progress bar under a banner's line: a track with a filled share, or, without a known
// share, a segment sweeping across it.
namespace banner_bar {

inline constexpr double height = 3;
inline constexpr double gap = 8;  // between the line above and the bar, and below it

// A looping 0 → 1 animation that repaints owner; start it while the bar has no known share.
QVariantAnimation* makeSweep(QWidget* owner);

// progress: the filled share (0 to 1), or nothing for the sweep at sweep's current value.
void paint(QPainter& painter, const QRectF& track, const VellisColors& palette,
           std::optional<double> progress, const QVariantAnimation& sweep);

}  // namespace banner_bar
}  // namespace vellis
