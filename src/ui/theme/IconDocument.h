#pragma once

#include <QString>

namespace vellis {

// Wraps an icon body in the shared SVG frame: 24 x 24 view box, no fill, round strokes in
// currentColor of the given width (written in its shortest decimal form).
QString iconDocument(double strokeWidth, const QString& body);

}  // namespace vellis
