#include "ui/theme/VellisTheme.h"

namespace vellis {

namespace {

ToastTheme toastThemeFor(Brightness brightness, const VellisColors& colors, const VellisType& type) {
    ToastTheme toast;
    // In the dark a bare surface would sink into the page, so it is lifted by a little ink.
    toast.background = brightness == Brightness::Dark ? blendOver(colors.surface, withAlpha(colors.ink, 0.05))
                                                      : colors.surface;
    toast.actionColor = colors.accent;
    toast.disabledActionColor = colors.muted;
    toast.contentColor = colors.ink;
    toast.contentStyle = type.ui;
    toast.borderColor = colors.hairline;
    toast.radius = VellisSpacing::standard().radius;
    toast.elevation = 6;
    toast.insets = QMarginsF(16, 5, 16, 16);
    return toast;
}

}  // namespace

VellisTheme buildVellisTheme(Brightness brightness) {
    VellisTheme theme;
    theme.brightness = brightness;
    theme.colors = VellisColors::forBrightness(brightness);
    theme.type = VellisType::standard();
    theme.space = VellisSpacing::standard();
    theme.motion = VellisMotion::standard();
    theme.pressHighlight = withAlpha(theme.colors.accent, 0.07);
    theme.toast = toastThemeFor(brightness, theme.colors, theme.type);
    return theme;
}

QPalette vellisPalette(const VellisTheme& theme) {
    const VellisColors& c = theme.colors;
    QPalette palette;
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, QPalette::Window, c.paper);
        palette.setColor(group, QPalette::Base, c.surface);
        palette.setColor(group, QPalette::AlternateBase, c.accentSoft);
        palette.setColor(group, QPalette::Button, c.surface);
        palette.setColor(group, QPalette::ToolTipBase, c.surface);
        palette.setColor(group, QPalette::Highlight, c.accent);
        palette.setColor(group, QPalette::HighlightedText, c.paper);
        palette.setColor(group, QPalette::Link, c.accent);
        palette.setColor(group, QPalette::PlaceholderText, c.muted);
        const QColor text = group == QPalette::Disabled ? c.muted : c.ink;
        for (QPalette::ColorRole role :
             {QPalette::WindowText, QPalette::Text, QPalette::ButtonText, QPalette::ToolTipText})
            palette.setColor(group, role, text);
    }
    return palette;
}

VellisTheme VellisTheme::lerp(const VellisTheme& other, double t) const {
    VellisTheme result = t < 0.5 ? *this : other;
    result.colors = colors.lerp(other.colors, t);
    result.type = type.lerp(other.type, t);
    result.space = space.lerp(other.space, t);
    result.motion = motion.lerp(other.motion, t);
    result.pressHighlight = lerpColor(pressHighlight, other.pressHighlight, t);
    result.toast.background = lerpColor(toast.background, other.toast.background, t);
    result.toast.actionColor = lerpColor(toast.actionColor, other.toast.actionColor, t);
    result.toast.disabledActionColor =
        lerpColor(toast.disabledActionColor, other.toast.disabledActionColor, t);
    result.toast.contentColor = lerpColor(toast.contentColor, other.toast.contentColor, t);
    result.toast.borderColor = lerpColor(toast.borderColor, other.toast.borderColor, t);
    result.toast.contentStyle = toast.contentStyle.lerp(other.toast.contentStyle, t);
    return result;
}

}  // namespace vellis
