/*
 * Lays out child views in a horizontal row that acts as one button, and paints a rounded highlight
 * while the pointer is over it or it is held down.
 */
#include "features/notes/menus/PickRow.h"

#include "ui/theme/Theme.h"

#include <QHBoxLayout>
#include <QPainter>

namespace vellis {

PickRow::PickRow(QWidget* parent) : QAbstractButton(parent) {
    const VellisSpacing space = Theme::of(this).space;
    _row = new QHBoxLayout(this);
    _row->setContentsMargins(int(space.md), int(space.sm), int(space.md), int(space.sm));
    _row->setSpacing(int(space.md));
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void PickRow::addView(QWidget* view, int stretch) {
    // Without this the child would take the click itself and the row would not fire.
    view->setAttribute(Qt::WA_TransparentForMouseEvents);
    _row->addWidget(view, stretch);
}

QSize PickRow::sizeHint() const {
    return _row->sizeHint();
}

void PickRow::paintEvent(QPaintEvent*) {
    // At rest nothing is painted, so the parent's background shows through.
    if (!_hovered && !isDown()) return;
    const VellisTheme theme = Theme::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(theme.pressHighlight);
    painter.drawRoundedRect(QRectF(rect()), theme.space.md, theme.space.md);
}

void PickRow::enterEvent(QEnterEvent* event) {
    _hovered = true;
    // Changing the flag repaints nothing by itself.
    update();
    QAbstractButton::enterEvent(event);
}

void PickRow::leaveEvent(QEvent* event) {
    _hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

}  // namespace vellis
