#pragma once

#include "core/theme/Brightness.h"
#include "core/theme/VellisColors.h"
#include "core/theme/VellisMotion.h"
#include "core/theme/VellisSpacing.h"
#include "core/theme/VellisType.h"

#include <QMarginsF>

namespace vellis {

// How toasts look; derived from the colour set of the brightness.
struct ToastTheme {
    QColor background;
    QColor actionColor;
    QColor disabledActionColor;
    QColor contentColor;
    TextStyle contentStyle;
    QColor borderColor;  // one pixel, drawn inside the shape
    double radius = 14;
    double elevation = 6;
    QMarginsF insets;  // from the window edges

    bool operator==(const ToastTheme& other) const = default;
};

// The complete theme of one brightness: the four tokens plus what is derived from them.
struct VellisTheme {
    Brightness brightness = Brightness::Light;
    VellisColors colors;
    VellisType type;
    VellisSpacing space;
    VellisMotion motion;
    QColor pressHighlight;  // accent at 7 %
    ToastTheme toast;

    // Colours and text styles move; spacing and motion keep their value.
    VellisTheme lerp(const VellisTheme& other, double t) const;

    bool operator==(const VellisTheme& other) const = default;
};

VellisTheme buildVellisTheme(Brightness brightness);

}  // namespace vellis
