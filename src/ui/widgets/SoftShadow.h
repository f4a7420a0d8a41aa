#pragma once

#include <QColor>
#include <QPointF>
#include <QRectF>

class QPainter;

namespace vellis {

// Paints the blurred shadow of a rounded rectangle, as a raised surface casts it.
void paintSoftShadow(QPainter& painter, const QRectF& rect, double radius, const QColor& color, double blur,
                     QPointF offset = {});

}  // namespace vellis
