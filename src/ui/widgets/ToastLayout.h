#pragma once

#include <QMarginsF>
#include <QRect>
#include <QSize>

namespace vellis {

// From this window width on a toast has its fixed width; narrower windows give it the full width
// less the toast insets.
inline constexpr int kToastWideFromWindowWidth = 600;
inline constexpr int kToastWideWidth = 420;

int toastWidth(int windowWidth, const QMarginsF& insets);
// Where a toast of the given height sits: centred, resting on the bottom inset.
QRect toastGeometry(QSize window, int toastHeight, const QMarginsF& insets);

}  // namespace vellis
