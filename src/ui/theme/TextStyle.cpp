#include "ui/theme/TextStyle.h"

#include "ui/theme/VellisFonts.h"

#include <cmath>

namespace vellis {

TextStyle TextStyle::withSize(double newSize) const {
    TextStyle copy = *this;
    copy.size = newSize;
    return copy;
}

TextStyle TextStyle::withLineHeight(double height) const {
    TextStyle copy = *this;
    copy.lineHeight = height;
    return copy;
}

TextStyle TextStyle::asItalic() const {
    TextStyle copy = *this;
    copy.italic = true;
    return copy;
}

QFont TextStyle::font(double textScale) const {
    QFont font;
    font.setFamilies(VellisFonts::familiesFor(family));
    font.setStyleHint(VellisFonts::styleHintFor(family));
    // Point sizes keep the fractional pixel sizes (18.5, 12.5) that whole pixels would round away.
    font.setPointSizeF(qMax(1.0, size * textScale) * 72.0 / VellisFonts::logicalDpi());
    font.setWeight(QFont::Weight(weight));
    font.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
    font.setItalic(italic);
    if (smallCaps) font.setCapitalization(QFont::SmallCaps);
    return font;
}

TextStyle TextStyle::lerp(const TextStyle& other, double t) const {
    const TextStyle& discrete = t < 0.5 ? *this : other;
    TextStyle result = discrete;
    result.size = size + (other.size - size) * t;
    result.weight = int(std::lround(weight + (other.weight - weight) * t));
    result.letterSpacing = letterSpacing + (other.letterSpacing - letterSpacing) * t;
    result.lineHeight = lineHeight + (other.lineHeight - lineHeight) * t;
    return result;
}

}  // namespace vellis
