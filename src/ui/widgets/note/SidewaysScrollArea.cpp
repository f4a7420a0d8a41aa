/*
 * Shows one content widget at its full size hint and scrolls it horizontally. Widget resizing is
 * off, so eventFilter has to resize the content whenever its layout asks, and then has the
 * surrounding layout measure this area again. The size methods read the content's hint on each
 * call, so the content must not be null.
 */
#include "ui/widgets/note/SidewaysScrollArea.h"

#include <QEvent>
#include <QScrollBar>
#include <QWheelEvent>

namespace vellis {

SidewaysScrollArea::SidewaysScrollArea(QWidget* content, QWidget* parent) : QScrollArea(parent) {
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setWidgetResizable(false);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    setWidget(content);
    // The box behind shows through (setWidget turns the content's fill on).
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    content->setAutoFillBackground(false);
    content->installEventFilter(this);
}

int SidewaysScrollArea::heightForWidth(int width) const {
    const QSize content = widget()->sizeHint();
    // For content of 420 by 90 and a bar 14 high, a width of 300 gives 104, so the bar does not
    // cover the last line; a width of 500 gives 90.
    const int bar = content.width() > width ? horizontalScrollBar()->sizeHint().height() : 0;
    return content.height() + bar;
}

QSize SidewaysScrollArea::sizeHint() const {
    const QSize content = widget()->sizeHint();
    return {content.width(), content.height()};
}

QSize SidewaysScrollArea::minimumSizeHint() const {
    return {0, widget()->sizeHint().height()};
}

void SidewaysScrollArea::wheelEvent(QWheelEvent* event) {
    const QPoint delta = event->angleDelta();
    if (qAbs(delta.y()) > qAbs(delta.x())) {
        // An ignored wheel event passes to the parent widget. A turn of (0, 120) goes there, (120,
        // 0) scrolls here, and a tie also stays here.
        event->ignore();
        return;
    }
    QScrollArea::wheelEvent(event);
}

bool SidewaysScrollArea::eventFilter(QObject* watched, QEvent* event) {
    // The content's size follows its text (a theme change, new colours): keep it at its hint.
    if (watched == widget() && event->type() == QEvent::LayoutRequest) {
        widget()->resize(widget()->sizeHint());
        updateGeometry();
    }
    return QScrollArea::eventFilter(watched, event);
}

}  // namespace vellis
