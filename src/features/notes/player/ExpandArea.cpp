#include "features/notes/player/ExpandArea.h"

#include <QMouseEvent>

namespace vellis {

ExpandArea::ExpandArea(std::function<void()> onClick, QWidget* parent)
    : QWidget(parent), _onClick(std::move(onClick)) {
    setCursor(Qt::PointingHandCursor);
}

void ExpandArea::mousePressEvent(QMouseEvent* event) {
    _pressed = event->button() == Qt::LeftButton;
    event->accept();
}

void ExpandArea::mouseReleaseEvent(QMouseEvent* event) {
    const bool wasPressed = std::exchange(_pressed, false);
    event->accept();
    if (wasPressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        _onClick();
}

}  // namespace vellis
