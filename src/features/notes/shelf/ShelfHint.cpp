/*
 * Lays a text over the top part of a list's viewport. The viewport is both parent and watched
 * object: its resizes lead to place(), which takes the height from the same delegate that later
 * paints the text.
 */
#include "features/notes/shelf/ShelfHint.h"

#include "features/notes/shelf/ShelfRowDelegate.h"
#include "ui/theme/Theme.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QPainter>

#include <cmath>

namespace vellis {

ShelfHint::ShelfHint(QAbstractScrollArea* list, const QString& text, int top)
    : QWidget(list->viewport()), _text(text), _top(top) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAccessibleName(text);
    // A child is not told when its parent is resized, so the filter brings the new width to
    // place().
    parentWidget()->installEventFilter(this);
    connect(&Theme::instance(), &Theme::changed, this, [this] {
        // The height depends on the theme and its text scale, so a repaint alone would not do.
        place();
        update();
    });
    place();
}

void ShelfHint::setText(const QString& text) {
    if (text == _text) return;
    _text = text;
    setAccessibleName(text);
    update();
}

bool ShelfHint::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize) place();
    return QWidget::eventFilter(watched, event);
}

void ShelfHint::place() {
    const int height =
        int(std::ceil(ShelfRowDelegate::emptyHintHeight(Theme::of(this), Theme::instance().textScale())));
    setGeometry(0, _top, parentWidget()->width(), height);
}

void ShelfHint::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    ShelfRowDelegate::paintEmptyHint(painter, QRectF(rect()), _text, Theme::of(this),
                                     Theme::instance().textScale());
}

}  // namespace vellis
