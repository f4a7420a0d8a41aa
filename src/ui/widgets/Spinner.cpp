#include "ui/widgets/Spinner.h"

#include "ui/theme/Theme.h"

#include <QPainter>
#include <QVariantAnimation>

namespace vellis {

namespace {

constexpr int kTurnMs = 1100;
constexpr int kArcDegrees = 270;

}  // namespace

Spinner::Spinner(int diameter, double stroke, QWidget* parent) : QWidget(parent), _stroke(stroke) {
    setObjectName(QStringLiteral("vellis-spinner"));
    setFixedSize(diameter, diameter);
    setAttribute(Qt::WA_TranslucentBackground);
    _spin = new QVariantAnimation(this);
    _spin->setStartValue(0.0);
    _spin->setEndValue(360.0);
    _spin->setDuration(kTurnMs);
    _spin->setLoopCount(-1);
    connect(_spin, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        _turn = value.toDouble();
        update();
    });
}

void Spinner::showEvent(QShowEvent* event) {
    _spin->start();
    QWidget::showEvent(event);
}

void Spinner::hideEvent(QHideEvent* event) {
    _spin->stop();
    QWidget::hideEvent(event);
}

void Spinner::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Theme::of(this).colors.accent, _stroke, Qt::SolidLine, Qt::RoundCap));
    const QRectF box = QRectF(rect()).adjusted(_stroke / 2, _stroke / 2, -_stroke / 2, -_stroke / 2);
    painter.drawArc(box, int(-_turn * 16), kArcDegrees * 16);
}

}  // namespace vellis
