/*
 * Resolves a run's marks into a RunLook, then turns that into a Qt character format. The order of
 * the marks matters, since later ones overwrite earlier ones.
 */
#include "ui/widgets/InlineRunLook.h"

namespace vellis {

RunLook inlineRunLook(const StyledRun& run, const TextStyle& base, const QColor& baseColor,
                      const VellisColors& colors, const QString& monoFamily) {
    RunLook look{base, baseColor, QColor(), false, QColor()};
    if (run.style.bold) look.style.weight = 700;
    if (run.style.italic) look.style.italic = true;
    // A link's label is parsed inside the link style, so code within it turns ink but stays underlined.
    if (run.link) {
        look.color = colors.accent;
        look.underline = true;
        look.underlineColor = withAlpha(colors.accent, 0.6);
    }
    // Code comes after the link so its ink replaces the accent while the underline fields stay
    // set. At a base size of 15 the code is 13.2.
    if (run.style.code) {
        look.style.family = monoFamily;
        look.style.size = base.size * 0.88;
        look.color = colors.ink;
        look.background = colors.accentSoft;
    }
    return look;
}

QTextCharFormat charFormat(const RunLook& look, double textScale) {
    QTextCharFormat format;
    // The font goes first because setting all its properties also sets the underline, which would
    // undo the one applied below.
    format.setFont(look.style.font(textScale), QTextCharFormat::FontPropertiesAll);
    format.setForeground(look.color);
    if (look.background.isValid()) format.setBackground(look.background);
    if (look.underline) {
        format.setFontUnderline(true);
        format.setUnderlineColor(look.underlineColor);
    }
    return format;
}

}  // namespace vellis
