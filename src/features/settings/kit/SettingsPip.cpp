#include "features/settings/kit/SettingsPip.h"

#include "ui/theme/Theme.h"

#include <QPainter>
#include <QRadialGradient>

#include <cmath>

namespace vellis {
namespace {

constexpr double kGlowAlpha = 0.45;

}  // namespace

SettingsPip::SettingsPip(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(&Theme::instance(), &Theme::changed, this, qOverload<>(&QWidget::update));
}

QSize SettingsPip::sizeHint() const {
    const int side = static_cast<int>(std::ceil(diameter + 2 * glow));
    return {side, side};
}

void SettingsPip::paint(QPainter& painter, const QPointF& center, const QColor& accent) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const double outer = diameter / 2 + glow;
    QRadialGradient halo(center, outer);
    halo.setColorAt(0, withAlpha(accent, kGlowAlpha));
    halo.setColorAt(1, withAlpha(accent, 0));
    painter.setBrush(halo);
    painter.drawEllipse(center, outer, outer);
    painter.setBrush(accent);
    painter.drawEllipse(center, diameter / 2, diameter / 2);
    painter.restore();
}

void SettingsPip::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paint(painter, QRectF(rect()).center(), Theme::of(this).colors.accent);
}

}  // namespace vellis
