#include "features/settings/kit/SettingsIconButton.h"

#include "ui/theme/Theme.h"
#include "ui/theme/VellisIcon.h"
#include "ui/widgets/Spinner.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>

namespace vellis {
namespace {

constexpr int kButtonSize = 32;
constexpr int kIconSize = 18;
constexpr int kRingSize = 18;
constexpr double kRingStroke = 2;

}  // namespace

SettingsIconButton::SettingsIconButton(const QString& icon, TextTone tone, std::function<void()> onTap,
                                       QWidget* parent)
    : QAbstractButton(parent), _icon(icon), _tone(tone) {
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(this, &QAbstractButton::clicked, this, [onTap = std::move(onTap)] {
        if (onTap) onTap();
    });
    connect(&Theme::instance(), &Theme::changed, this, qOverload<>(&QWidget::update));
}

QSize SettingsIconButton::sizeHint() const {
    return {kButtonSize, kButtonSize};
}

bool SettingsIconButton::event(QEvent* event) {
    if (event->type() == QEvent::HoverEnter || event->type() == QEvent::HoverLeave) update();
    return QAbstractButton::event(event);
}

void SettingsIconButton::paintEvent(QPaintEvent*) {
    const VellisTheme theme = Theme::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (underMouse() || isDown()) {
        QPainterPath circle;
        circle.addEllipse(QRectF(rect()));
        painter.fillPath(circle, theme.pressHighlight);
    }
    const QImage image =
        renderVellisIcon(_icon, kIconSize, toneColor(theme.colors, _tone), devicePixelRatioF());
    const QPointF corner = QRectF(rect()).center() - QPointF(kIconSize / 2.0, kIconSize / 2.0);
    painter.drawImage(QRectF(corner, QSizeF(kIconSize, kIconSize)), image);
}

ProgressRing::ProgressRing(QWidget* parent)
    : QWidget(parent), _spinner(new Spinner(kRingSize, kRingStroke, this)) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    _spinner->setGeometry(0, 0, kRingSize, kRingSize);
    connect(&Theme::instance(), &Theme::changed, this, qOverload<>(&QWidget::update));
}

void ProgressRing::setProgress(double fraction) {
    _progress = fraction;
    _spinner->setVisible(fraction <= 0);
    update();
}

QSize ProgressRing::sizeHint() const {
    return {kRingSize, kRingSize};
}

void ProgressRing::paintEvent(QPaintEvent*) {
    if (_progress <= 0) return;
    const VellisColors palette = Theme::of(this).colors;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(kRingStroke, kRingStroke, -kRingStroke, -kRingStroke);
    painter.setPen(QPen(palette.accentSoft, kRingStroke));
    painter.drawEllipse(box);
    painter.setPen(QPen(palette.accent, kRingStroke, Qt::SolidLine, Qt::RoundCap));
    // Qt counts angles in sixteenths of a degree, counter-clockwise from three o'clock.
    painter.drawArc(box, 90 * 16, -int(360 * 16 * std::min(_progress, 1.0)));
}

}  // namespace vellis
