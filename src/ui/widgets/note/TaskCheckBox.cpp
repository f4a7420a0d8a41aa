#include "ui/widgets/note/TaskCheckBox.h"

#include "ui/theme/Theme.h"
#include "ui/theme/VellisIcon.h"
#include "ui/theme/VellisIcons.h"
#include "ui/widgets/note/NoteBlockStyles.h"

#include <QMouseEvent>
#include <QPainter>

#include <cmath>
#include <utility>

namespace vellis {

using namespace noteblock;

TaskCheckBox::TaskCheckBox(bool checked, std::function<void(bool)> onToggle, QWidget* parent)
    : QWidget(parent), _checked(checked), _onToggle(std::move(onToggle)) {
    setFixedSize(sizeHint());
    if (_onToggle) setCursor(Qt::PointingHandCursor);
    setAccessibleName(checked ? QStringLiteral("checked") : QStringLiteral("unchecked"));
    connect(&Theme::instance(), &Theme::changed, this, qOverload<>(&QWidget::update));
}

QRectF TaskCheckBox::boxRect() const {
    return QRectF(0, kTaskBoxTop, kTaskBoxSize, kTaskBoxSize);
}

QSize TaskCheckBox::sizeHint() const {
    return {int(kTaskBoxSize), int(std::ceil(kTaskBoxTop + kTaskBoxSize))};
}

void TaskCheckBox::paintEvent(QPaintEvent*) {
    const VellisColors colors = Theme::of(this).colors;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor border = _checked ? colors.accent : withAlpha(colors.muted, kTaskUntickedBorderOpacity);
    // The border lies inside the box.
    const double half = kTaskBoxBorder / 2;
    painter.setPen(QPen(border, kTaskBoxBorder));
    painter.setBrush(_checked ? QBrush(colors.accent) : QBrush(Qt::NoBrush));
    painter.drawRoundedRect(boxRect().adjusted(half, half, -half, -half), kTaskBoxRadius - half,
                            kTaskBoxRadius - half);
    if (!_checked) return;
    const double ratio = devicePixelRatioF();
    const QImage check = renderVellisIcon(VellisIcons::check(), kTaskCheckSize, colors.surface, ratio);
    const QPointF corner = boxRect().center() - QPointF(kTaskCheckSize / 2, kTaskCheckSize / 2);
    painter.drawImage(QRectF(corner, QSizeF(kTaskCheckSize, kTaskCheckSize)), check);
}

void TaskCheckBox::mousePressEvent(QMouseEvent* event) {
    if (!_onToggle || event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    _pressed = true;
    event->accept();
}

void TaskCheckBox::mouseReleaseEvent(QMouseEvent* event) {
    const bool wasPressed = std::exchange(_pressed, false);
    if (!wasPressed || event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    event->accept();
    // A copy: the host may replace this box (and its callback) from inside the call.
    const std::function<void(bool)> toggle = _onToggle;
    if (rect().contains(event->position().toPoint())) toggle(!_checked);
}

}  // namespace vellis
