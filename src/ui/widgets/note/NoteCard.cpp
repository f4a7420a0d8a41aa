#include "ui/widgets/note/NoteCard.h"

#include "ui/theme/Theme.h"

#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace vellis {

NoteCard::NoteCard(const NoteCardContent& content, NoteCardActions actions, QWidget* dragHandle,
                   QWidget* parent, TimerFactory& timers)
    : QWidget(parent),
      _content(content),
      _actions(std::move(actions)),
      _dragHandle(dragHandle),
      _timers(timers) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    setAccessibleName(content.title);
    if (_dragHandle) {
        _dragHandle->setParent(this);
        _dragHandle->show();
    }
    connect(&Theme::instance(), &Theme::changed, this, [this] {
        updateGeometry();
        update();
    });
}

NoteCard::~NoteCard() = default;

QSize NoteCard::handleSize() const {
    if (!_dragHandle) return {0, 0};
    return _dragHandle->sizeHint().expandedTo(_dragHandle->minimumSize()).expandedTo(QSize(0, 0));
}

int NoteCard::handleWidth() const {
    return handleSize().width();
}

QRect NoteCard::cardRect() const {
    return QRect(0, 0, qMax(0, width() - handleWidth()), height());
}

int NoteCard::heightForWidth(int width) const {
    const double card = NoteCardPainter::heightForWidth(_content, qMax(0, width - handleWidth()),
                                                        Theme::of(this), Theme::instance().textScale());
    const int handle = handleSize().height();
    return qMax(int(std::ceil(card)), handle);
}

QSize NoteCard::sizeHint() const {
    const int width = 360;
    return {width, heightForWidth(width)};
}

void NoteCard::placeHandle() {
    if (!_dragHandle) return;
    const QSize size = handleSize();
    _dragHandle->setGeometry(width() - size.width(), (height() - size.height()) / 2, size.width(),
                             size.height());
}

void NoteCard::resizeEvent(QResizeEvent* event) {
    placeHandle();
    QWidget::resizeEvent(event);
}

void NoteCard::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    NoteCardPainter::paint(painter, cardRect(), _content, Theme::of(this), Theme::instance().textScale(),
                           _pressed);
}

void NoteCard::endPress() {
    _longPress.reset();
    if (std::exchange(_pressed, false)) update();
}

void NoteCard::mousePressEvent(QMouseEvent* event) {
    const bool reacts = _actions.onTap || _actions.onLongPress;
    if (event->button() != Qt::LeftButton || !reacts) {
        QWidget::mousePressEvent(event);
        return;
    }
    event->accept();
    _pressed = true;
    _longPressFired = false;
    update();
    if (_actions.onLongPress) {
        _longPress = _timers.singleShot(kLongPressMs, [this] {
            _longPressFired = true;
            endPress();
            // A copy: the host may replace this card from inside the action.
            const std::function<void()> action = _actions.onLongPress;
            action();
        });
    }
}

void NoteCard::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || (!_pressed && !_longPressFired)) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    event->accept();
    const bool tapped = _pressed && !_longPressFired && rect().contains(event->position().toPoint());
    endPress();
    _longPressFired = false;
    if (tapped && _actions.onTap) {
        const std::function<void()> action = _actions.onTap;
        action();
    }
}

void NoteCard::leaveEvent(QEvent* event) {
    endPress();
    QWidget::leaveEvent(event);
}

void NoteCard::contextMenuEvent(QContextMenuEvent* event) {
    if (!_actions.onSecondaryTap) {
        QWidget::contextMenuEvent(event);
        return;
    }
    event->accept();
    const QPoint inWindow = mapTo(window(), event->pos());
    const std::function<void(QPoint)> action = _actions.onSecondaryTap;
    action(inWindow);
}

}  // namespace vellis
