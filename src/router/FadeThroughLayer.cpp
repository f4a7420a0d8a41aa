#include "router/FadeThroughLayer.h"

#include "router/FadeThrough.h"

#include <QPainter>

namespace vellis {

FadeThroughLayer::FadeThroughLayer(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
}

void FadeThroughLayer::setPicture(QPixmap picture) {
    _picture = std::move(picture);
    update();
}

void FadeThroughLayer::setProgress(double progress) {
    _progress = progress;
    update();
}

void FadeThroughLayer::paintEvent(QPaintEvent*) {
    if (_picture.isNull()) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setOpacity(FadeThrough::opacityAt(_progress));
    const double scale = FadeThrough::scaleAt(_progress);
    const QPointF centre = QRectF(rect()).center();
    painter.translate(centre);
    painter.scale(scale, scale);
    painter.translate(-centre);
    painter.drawPixmap(0, 0, _picture);
}

}  // namespace vellis
