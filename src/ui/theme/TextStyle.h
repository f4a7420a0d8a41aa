#pragma once

#include <QFont>
#include <QString>

namespace vellis {

// One text style: everything about text except its colour, which every use adds.
// Sizes are logical pixels before the text scale.
struct TextStyle {
    QString family;  // the family name the styles use; resolved to an installed family by VellisFonts
    double size = 14;
    int weight = 400;
    double letterSpacing = 0;
    double lineHeight = 1.4;  // multiple of the size
    bool smallCaps = false;
    bool italic = false;

    TextStyle withSize(double newSize) const;
    TextStyle withLineHeight(double height) const;
    TextStyle asItalic() const;

    // The style as a font at the given text scale; a missing family falls back to the system's
    // serif, sans or monospace face.
    QFont font(double textScale = 1.0) const;
    // The distance between two baselines, in logical pixels.
    double lineSpacing(double textScale = 1.0) const { return size * textScale * lineHeight; }

    // Numbers move linearly; family and flags switch at the halfway point.
    TextStyle lerp(const TextStyle& other, double t) const;

    bool operator==(const TextStyle& other) const = default;
};

}  // namespace vellis
