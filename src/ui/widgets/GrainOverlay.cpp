/*
 * Scatters a repeatable set of dots over the parent widget and paints them from a cached image.
 * grainCount() sets how many, grainPoints() places them from a fixed seed, and paintEvent()
 * rebuilds the image only when size, ink colour or pixel ratio no longer match it. An event filter
 * on the parent keeps the overlay the same size.
 */
#include "ui/widgets/GrainOverlay.h"

#include "ui/theme/Theme.h"

#include <QEvent>
#include <QPainter>
#include <QRandomGenerator>

namespace vellis {

int grainCount(int width, int height) {
    if (width <= 0 || height <= 0) return 0;
    // The product is taken in 64 bits so that large sides cannot overflow int. 800 x 600 gives
    // 30,000 grains; 1000 x 1000 gives 62,500, cut to 60,000.
    const qint64 count = qint64(width) * height / kGrainAreaPerGrain;
    return int(qMin<qint64>(count, kGrainMaxCount));
}

QVector<QPointF> grainPoints(int width, int height) {
    const int count = grainCount(width, height);
    QVector<QPointF> points;
    points.reserve(count);
    QRandomGenerator random(kGrainSeed);
    for (int i = 0; i < count; ++i) {
        // x and y are drawn in separate statements because the order of evaluation of function
        // arguments is unspecified, which could swap them between builds.
        const double x = random.generateDouble() * width;
        const double y = random.generateDouble() * height;
        points.append(QPointF(x, y));
    }
    return points;
}

GrainOverlay::GrainOverlay(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("vellis-grain"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
    if (parent) {
        setGeometry(parent->rect());
        parent->installEventFilter(this);
    }
    connect(&Theme::instance(), &Theme::changed, this, [this] {
        if (Theme::of(this).colors.ink != _layerInk) update();
    });
}

bool GrainOverlay::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parent() && event->type() == QEvent::Resize) setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}

void GrainOverlay::paintEvent(QPaintEvent*) {
    if (width() <= 0 || height() <= 0) return;
    const QColor ink = Theme::of(this).colors.ink;
    const double dpr = devicePixelRatioF();
    // At ratio 1.25 a width of 301 becomes 376 device pixels, read back as 300.8; toSize() rounds
    // that to 301, so the cache still matches.
    if (_layer.isNull() || _layer.deviceIndependentSize().toSize() != size() || _layerInk != ink ||
        !qFuzzyCompare(_layer.devicePixelRatio(), dpr)) {
        _layer = QImage((QSizeF(size()) * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
        _layer.setDevicePixelRatio(dpr);
        // A new QImage has uninitialised pixels, so it must be cleared before the dots are drawn.
        _layer.fill(Qt::transparent);
        QPainter layer(&_layer);
        layer.setRenderHint(QPainter::Antialiasing);
        layer.setPen(QPen(withAlpha(ink, kGrainOpacity), 1.0, Qt::SolidLine, Qt::RoundCap));
        const QVector<QPointF> points = grainPoints(width(), height());
        layer.drawPoints(points.constData(), int(points.size()));
        _layerInk = ink;
    }
    QPainter painter(this);
    painter.drawImage(QPointF(0, 0), _layer);
}

}  // namespace vellis
