#pragma once

namespace vellis {

// Spacing steps and corner radii. They do not animate between themes.
struct VellisSpacing {
    double xs = 4;
    double sm = 8;
    double md = 12;
    double lg = 16;
    double xl = 24;
    double radius = 14;       // cards, menus, toasts, dialog buttons, search field
    double radiusLarge = 22;  // dialogs

    static const VellisSpacing& standard() {
        static const VellisSpacing spacing;
        return spacing;
    }

    VellisSpacing lerp(const VellisSpacing&, double) const { return *this; }

    bool operator==(const VellisSpacing& other) const = default;
};

}  // namespace vellis
