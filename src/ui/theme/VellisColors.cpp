#include "ui/theme/VellisColors.h"

#include <cmath>

namespace vellis {

namespace {

// Built from channels so that equal colours compare equal however they were made.
QColor hexAlpha(QRgb rgb, int alphaByte) {
    return QColor(qRed(rgb), qGreen(rgb), qBlue(rgb), alphaByte);
}

QColor hex(QRgb rgb) {
    return hexAlpha(rgb, 255);
}

int lerpChannel(int from, int to, double t) {
    return int(std::lround(from + (to - from) * t));
}

}  // namespace

const VellisColors& VellisColors::light() {
    static const VellisColors colors{hex(0xF7F3EC), hex(0xFFFDF8), hex(0x1F1B16),         hex(0x6B6258),
                                     hex(0xC2772E), hex(0xF0E4D2), hexAlpha(0x6B6258, 51)};
    return colors;
}

const VellisColors& VellisColors::dark() {
    static const VellisColors colors{hex(0x16130F), hex(0x211D18), hex(0xECE6DC),         hex(0x9A9082),
                                     hex(0xE2964A), hex(0x2C2519), hexAlpha(0x9A9082, 61)};
    return colors;
}

const VellisColors& VellisColors::forBrightness(Brightness brightness) {
    return brightness == Brightness::Dark ? dark() : light();
}

QColor VellisColors::destructive() {
    return hex(0xB4502A);
}

VellisColors VellisColors::lerp(const VellisColors& other, double t) const {
    return {lerpColor(paper, other.paper, t),      lerpColor(surface, other.surface, t),
            lerpColor(ink, other.ink, t),          lerpColor(muted, other.muted, t),
            lerpColor(accent, other.accent, t),    lerpColor(accentSoft, other.accentSoft, t),
            lerpColor(hairline, other.hairline, t)};
}

QColor lerpColor(const QColor& from, const QColor& to, double t) {
    return QColor(lerpChannel(from.red(), to.red(), t), lerpChannel(from.green(), to.green(), t),
                  lerpChannel(from.blue(), to.blue(), t), lerpChannel(from.alpha(), to.alpha(), t));
}

QColor withAlpha(QColor color, double alpha) {
    return QColor(color.red(), color.green(), color.blue(), int(std::lround(qBound(0.0, alpha, 1.0) * 255)));
}

QColor blendOver(const QColor& base, const QColor& over) {
    const double a = over.alphaF();
    return QColor(lerpChannel(base.red(), over.red(), a), lerpChannel(base.green(), over.green(), a),
                  lerpChannel(base.blue(), over.blue(), a), base.alpha());
}

}  // namespace vellis
