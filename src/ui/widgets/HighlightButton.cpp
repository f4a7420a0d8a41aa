/*
 * Keeps the hover state and offers the highlight to subclasses, which must supply paintEvent() and
 * call paintHighlight() from it. Enter and leave events flip _hovered and request a repaint.
 */
#include "ui/widgets/HighlightButton.h"

#include "ui/theme/Theme.h"

#include <QPainter>

namespace vellis {

HighlightButton::HighlightButton(QWidget* parent) : QAbstractButton(parent) {
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    connect(&Theme::instance(), &Theme::changed, this, [this] {
        updateGeometry();
        update();
    });
}

void HighlightButton::paintHighlight(QPainter& painter) const {
    // isDown() is tested too, so the highlight remains while the button is held down without
    // hover.
    if (!_hovered && !isDown()) return;
    const VellisTheme theme = Theme::of(this);
    painter.setPen(Qt::NoPen);
    painter.setBrush(theme.pressHighlight);
    painter.drawRoundedRect(QRectF(rect()), theme.space.sm, theme.space.sm);
}

void HighlightButton::enterEvent(QEnterEvent* event) {
    _hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void HighlightButton::leaveEvent(QEvent* event) {
    _hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

}  // namespace vellis
