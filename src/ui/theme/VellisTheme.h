#pragma once

#include "ui/theme/Brightness.h"
#include "ui/theme/VellisColors.h"
#include "ui/theme/VellisMotion.h"
#include "ui/theme/VellisSpacing.h"
#include "ui/theme/VellisType.h"

#include <QMarginsF>
#include <QPalette>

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

// The palette stock Qt widgets draw with, built from the tokens: surfaces and text from the
// colour set, accent as the primary (highlight) colour, paper as the text on it.
QPalette vellisPalette(const VellisTheme& theme);

}  // namespace vellis
