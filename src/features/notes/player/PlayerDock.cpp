#include "features/notes/player/PlayerDock.h"

#include "ui/widgets/SoftShadow.h"

#include <QPainter>

namespace vellis {

namespace {

constexpr double kLightShadowAlpha = 0.10;
constexpr double kDarkShadowAlpha = 0.45;

}  // namespace

void paintPlayerDock(QPainter& painter, const QRect& rect, const VellisTheme& theme) {
    const QRectF surface = QRectF(rect).adjusted(0, kDockShadowBand, 0, 0);
    const double alpha = theme.brightness == Brightness::Dark ? kDarkShadowAlpha : kLightShadowAlpha;
    painter.save();
    painter.setClipRect(QRectF(rect.left(), rect.top(), rect.width(), kDockShadowBand));
    paintSoftShadow(painter, surface, 0, withAlpha(Qt::black, alpha), kDockShadowBand, QPointF(0, -1));
    painter.restore();
    painter.fillRect(surface, theme.colors.surface);
    painter.fillRect(QRectF(surface.left(), surface.top(), surface.width(), 1), theme.colors.hairline);
}

}  // namespace vellis
