#include "ui/widgets/BannerProgressBar.h"

#include <QPainter>
#include <QVariantAnimation>
#include <QWidget>

namespace vellis::banner_bar {
namespace {

constexpr double radius = 2;
constexpr double sweepFraction = 0.3;  // width of the running segment of a bar without a value
constexpr int sweepMs = 1200;

}  // namespace

QVariantAnimation* makeSweep(QWidget* owner) {
    auto* sweep = new QVariantAnimation(owner);
    sweep->setStartValue(0.0);
    sweep->setEndValue(1.0);
    sweep->setDuration(sweepMs);
    sweep->setLoopCount(-1);
    QObject::connect(sweep, &QVariantAnimation::valueChanged, owner, qOverload<>(&QWidget::update));
    return sweep;
}

void paint(QPainter& painter, const QRectF& track, const VellisColors& palette,
           std::optional<double> progress, const QVariantAnimation& sweep) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(palette.hairline);
    painter.drawRoundedRect(track, radius, radius);
    QRectF fill = track;
    if (progress) {
        fill.setWidth(track.width() * *progress);
    } else {
        const double width = track.width() * sweepFraction;
        const double t = sweep.currentValue().toDouble();
        fill = QRectF(track.left() - width + (track.width() + width) * t, track.top(), width, track.height())
                   .intersected(track);
    }
    if (fill.width() <= 0) return;
    painter.setBrush(palette.accent);
    painter.drawRoundedRect(fill, radius, radius);
}

}  // namespace vellis::banner_bar
