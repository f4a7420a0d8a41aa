#pragma once

#include "ui/theme/Brightness.h"

#include <QColor>

namespace vellis {

// The seven colours every view paints with; one immutable set per brightness.
struct VellisColors {
    QColor paper;       // window and page background; text on accent-filled controls
    QColor surface;     // dialogs, menus, side panel, toast, selected segment
    QColor ink;         // main text, film grain
    QColor muted;       // secondary text and icons, hints
    QColor accent;      // primary actions, focus, menu icons, selection marks
    QColor accentSoft;  // soft accent fills: tracks, chips, banners
    QColor hairline;    // one-pixel borders and dividers (translucent muted)

    static const VellisColors& light();
    static const VellisColors& dark();
    static const VellisColors& forBrightness(Brightness brightness);

    // Destructive actions use one opaque colour in both brightnesses.
    static QColor destructive();

    // Every colour moves linearly (alpha included) by the same fraction.
    VellisColors lerp(const VellisColors& other, double t) const;

    bool operator==(const VellisColors& other) const = default;
};

// Linear interpolation of all four channels.
QColor lerpColor(const QColor& from, const QColor& to, double t);

// `color` with its alpha replaced by `alpha` (0..1).
QColor withAlpha(QColor color, double alpha);

// `over` drawn with its own alpha on top of the opaque `base`.
QColor blendOver(const QColor& base, const QColor& over);

}  // namespace vellis
