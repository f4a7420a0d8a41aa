#include "ui/theme/VellisIcon.h"

#include <QPainter>
#include <QSvgRenderer>

#include <cmath>

namespace vellis {

QImage renderVellisIcon(const QString& svg, double size, const QColor& color, double devicePixelRatio) {
    const int pixels = qMax(1, int(std::ceil(size * devicePixelRatio)));
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QSvgRenderer renderer(svg.toUtf8());
    if (!renderer.isValid()) return image;
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter, QRectF(0, 0, pixels, pixels));
    // Source-in keeps each pixel's coverage and replaces its colour.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(image.rect(), color);
    painter.end();
    image.setDevicePixelRatio(devicePixelRatio);
    return image;
}

VellisIcon::VellisIcon(const QString& icon, double size, const QColor& color, QWidget* parent)
    : QWidget(parent), _icon(icon), _size(size), _color(color) {
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedSize(sizeHint());
}

void VellisIcon::setIcon(const QString& icon) {
    if (icon == _icon) return;
    _icon = icon;
    update();
}

void VellisIcon::setColor(const QColor& color) {
    if (color == _color) return;
    _color = color;
    update();
}

QSize VellisIcon::sizeHint() const {
    const int side = int(std::ceil(_size));
    return {side, side};
}

void VellisIcon::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QImage image = renderVellisIcon(_icon, _size, _color, devicePixelRatioF());
    const QPointF topLeft((width() - _size) / 2.0, (height() - _size) / 2.0);
    painter.drawImage(topLeft, image);
}

}  // namespace vellis
