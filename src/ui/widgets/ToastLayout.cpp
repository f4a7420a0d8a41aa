#include "ui/widgets/ToastLayout.h"

#include <cmath>

namespace vellis {

int toastWidth(int windowWidth, const QMarginsF& insets) {
    if (windowWidth >= kToastWideFromWindowWidth) return kToastWideWidth;
    return qMax(0, int(std::lround(windowWidth - insets.left() - insets.right())));
}

QRect toastGeometry(QSize window, int toastHeight, const QMarginsF& insets) {
    const int width = toastWidth(window.width(), insets);
    const int left = window.width() >= kToastWideFromWindowWidth ? (window.width() - width) / 2
                                                                 : int(std::lround(insets.left()));
    const int top = window.height() - int(std::lround(insets.bottom())) - toastHeight;
    return {left, top, width, toastHeight};
}

}  // namespace vellis
