/*
 * Builds the theme of one brightness from the standard token sets, and blends two finished themes
 * for a transition. Building fills the tokens first and then derives the press highlight and the
 * toast look from them. Blending works on the finished values and derives nothing again, so a
 * derived field added later needs its own line in lerp, or it will jump at the midpoint.
 */
#include "core/theme/VellisTheme.h"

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
    // Has to come after the colours and the type are set, since the toast copies its values out of
    // both.
    theme.toast = toastThemeFor(brightness, theme.colors, theme.type);
    return theme;
}

VellisTheme VellisTheme::lerp(const VellisTheme& other, double t) const {
    // Fields without a line below, such as the brightness and the toast's radius, elevation and
    // insets, come from this copy and switch at once: t = 0.49 still gives this theme's values, t
    // = 0.5 the other's.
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
