#include "ui/widgets/note/TextSelectionArea.h"

#include "ui/widgets/note/NoteTexts.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>

#include <algorithm>
#include <tuple>
#include <utility>

namespace vellis {

TextSelectionArea::TextSelectionArea(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::ClickFocus);
}

void TextSelectionArea::collect() {
    clearSelection();
    _members.clear();
    for (QWidget* child : findChildren<QWidget*>()) {
        auto* text = dynamic_cast<SelectableText*>(child);
        if (!text || !child->isVisibleTo(this)) continue;
        _members.append({child, text, QRect(child->mapTo(this, QPoint(0, 0)), child->size())});
    }
    std::sort(_members.begin(), _members.end(), [](const Member& a, const Member& b) {
        return a.frame.top() != b.frame.top() ? a.frame.top() < b.frame.top()
                                              : a.frame.left() < b.frame.left();
    });
}

bool TextSelectionArea::isAlive(int member) const {
    return member >= 0 && member < _members.size() && _members[member].widget;
}

// The view whose band holds the point (the one nearest sideways when several do); in the space
// between two views, the start of the next; below them all, the end of the last.
TextSelectionArea::Position TextSelectionArea::positionAt(const QPoint& point) const {
    int best = -1;
    int bestDistance = 0;
    for (int i = 0; i < _members.size(); ++i) {
        const QRect& frame = _members[i].frame;
        if (point.y() < frame.top()) {
            if (best >= 0) break;
            return {i, 0};
        }
        if (point.y() > frame.bottom()) continue;
        const int distance = point.x() < frame.left()    ? frame.left() - point.x()
                             : point.x() > frame.right() ? point.x() - frame.right()
                                                         : 0;
        if (best < 0 || distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    if (best < 0) {
        if (_members.isEmpty()) return {};
        const int last = int(_members.size()) - 1;
        return {last, isAlive(last) ? int(_members[last].text->selectableText().size()) : 0};
    }
    if (!isAlive(best)) return {};
    const Member& member = _members[best];
    return {best, member.text->offsetAt(QPointF(point - member.frame.topLeft()))};
}

bool TextSelectionArea::hasSelection() const {
    return !isEmpty();
}

bool TextSelectionArea::isEmpty() const {
    return _anchor.member < 0 || _focus.member < 0 ||
           (_anchor.member == _focus.member && _anchor.offset == _focus.offset);
}

std::pair<TextSelectionArea::Position, TextSelectionArea::Position> TextSelectionArea::ordered() const {
    const bool anchorFirst =
        std::tie(_anchor.member, _anchor.offset) <= std::tie(_focus.member, _focus.offset);
    return anchorFirst ? std::pair(_anchor, _focus) : std::pair(_focus, _anchor);
}

QString TextSelectionArea::selectedText() const {
    if (isEmpty()) return {};
    const auto [first, last] = ordered();
    QStringList pieces;
    for (int i = first.member; i <= last.member; ++i) {
        if (!isAlive(i)) continue;
        const QString text = _members[i].text->selectableText();
        const int start = i == first.member ? first.offset : 0;
        const int end = i == last.member ? last.offset : int(text.size());
        pieces << text.mid(start, std::max(0, end - start));
    }
    return pieces.join(QLatin1Char('\n'));
}

void TextSelectionArea::paintSelection() {
    const bool none = isEmpty();
    const auto [first, last] = ordered();
    // Views that held a share and no longer do are cleared; only the views concerned are touched.
    for (int i = std::max(0, _paintedFirst); i <= _paintedLast; ++i)
        if ((none || i < first.member || i > last.member) && isAlive(i))
            _members[i].text->setSelectedRange(0, 0);
    if (none) {
        _paintedFirst = _paintedLast = -1;
        return;
    }
    for (int i = first.member; i <= last.member; ++i) {
        if (!isAlive(i)) continue;
        const int start = i == first.member ? first.offset : 0;
        const int end = i == last.member ? last.offset : int(_members[i].text->selectableText().size());
        _members[i].text->setSelectedRange(start, end);
    }
    _paintedFirst = first.member;
    _paintedLast = last.member;
}

void TextSelectionArea::clearSelection() {
    _anchor = _focus = Position{};
    paintSelection();
}

void TextSelectionArea::copySelection() const {
    const QString text = selectedText();
    if (!text.isEmpty()) QApplication::clipboard()->setText(text);
}

void TextSelectionArea::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    setFocus(Qt::MouseFocusReason);
    const bool extends =
        (event->modifiers() & Qt::ShiftModifier) && _anchor.member >= 0 && isAlive(_anchor.member);
    if (extends) {
        _focus = positionAt(event->position().toPoint());
    } else {
        collect();
        _anchor = _focus = positionAt(event->position().toPoint());
    }
    _dragging = true;
    paintSelection();
    event->accept();
}

void TextSelectionArea::mouseMoveEvent(QMouseEvent* event) {
    if (!_dragging || !(event->buttons() & Qt::LeftButton)) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    _focus = positionAt(event->position().toPoint());
    paintSelection();
    event->accept();
}

void TextSelectionArea::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) _dragging = false;
    QWidget::mouseReleaseEvent(event);
}

void TextSelectionArea::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::Copy) && hasSelection()) {
        copySelection();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TextSelectionArea::contextMenuEvent(QContextMenuEvent* event) {
    if (!hasSelection()) {
        QWidget::contextMenuEvent(event);
        return;
    }
    QMenu menu(this);
    menu.addAction(notetexts::kCopy, this, &TextSelectionArea::copySelection);
    menu.exec(event->globalPos());
    event->accept();
}

}  // namespace vellis
