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
    const QList<QWidget*> children = findChildren<QWidget*>();
    QList<QWidget*> runs;
    for (QWidget* child : children) {
        auto* run = dynamic_cast<SelectableTextRun*>(child);
        if (!run || !child->isVisibleTo(this)) continue;
        runs.append(child);
        const QPoint origin = child->mapTo(this, QPoint(0, 0));
        for (int i = 0; i < run->selectableCount(); ++i)
            _members.append({child, nullptr, run, i, run->selectableFrameAt(i).translated(origin)});
    }
    for (QWidget* child : children) {
        auto* text = dynamic_cast<SelectableText*>(child);
        if (!text || !child->isVisibleTo(this)) continue;
        // A run's own views are already there as its texts.
        if (std::any_of(runs.begin(), runs.end(), [child](QWidget* run) { return run->isAncestorOf(child); }))
            continue;
        _members.append({child, text, nullptr, -1, QRect(child->mapTo(this, QPoint(0, 0)), child->size())});
    }
    for (int i = 0; i < _members.size(); ++i) {
        if (_members[i].run) _members[i].frame = frameOf(i);
        _members[i].found = i;
    }
    std::sort(_members.begin(), _members.end(), [](const Member& a, const Member& b) {
        return std::tuple(a.frame.top(), a.frame.left(), a.found) <
               std::tuple(b.frame.top(), b.frame.left(), b.found);
    });
}

bool TextSelectionArea::isAlive(int member) const {
    return member >= 0 && member < _members.size() && _members[member].widget;
}

QString TextSelectionArea::textOf(int member) const {
    if (!isAlive(member)) return {};
    const Member& m = _members[member];
    return m.run ? m.run->selectableTextAt(m.index) : m.text->selectableText();
}

SelectableText* TextSelectionArea::viewOf(int member) const {
    if (!isAlive(member)) return nullptr;
    const Member& m = _members[member];
    return m.run ? m.run->selectableViewAt(m.index) : m.text;
}

QRect TextSelectionArea::frameOf(int member) const {
    const Member& m = _members[member];
    if (!m.run || !m.widget) return m.frame;
    if (auto* view = dynamic_cast<QWidget*>(m.run->selectableViewAt(m.index)))
        return QRect(view->mapTo(this, QPoint(0, 0)), view->size());
    return m.run->selectableFrameAt(m.index).translated(m.widget->mapTo(this, QPoint(0, 0)));
}

// The view whose band holds the point (the one nearest sideways when several do); in the space
// between two views, the start of the next; below them all, the end of the last.
TextSelectionArea::Position TextSelectionArea::positionAt(const QPoint& point) const {
    int best = -1;
    int bestDistance = 0;
    QRect bestFrame;
    for (int i = 0; i < _members.size(); ++i) {
        const QRect frame = frameOf(i);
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
            bestFrame = frame;
        }
    }
    if (best < 0) {
        if (_members.isEmpty()) return {};
        const int last = int(_members.size()) - 1;
        return {last, int(textOf(last).size())};
    }
    if (!isAlive(best)) return {};
    if (SelectableText* view = viewOf(best))
        return {best, view->offsetAt(QPointF(point - bestFrame.topLeft()))};
    // A text not built yet: its start or its end, by the half it was met in.
    return {best, point.y() < bestFrame.center().y() ? 0 : int(textOf(best).size())};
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
        const QString text = textOf(i);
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
        if (none || i < first.member || i > last.member)
            if (SelectableText* view = viewOf(i)) view->setSelectedRange(0, 0);
    if (none) {
        _paintedFirst = _paintedLast = -1;
        return;
    }
    for (int i = first.member; i <= last.member; ++i) {
        SelectableText* view = viewOf(i);
        if (!view) continue;
        const int start = i == first.member ? first.offset : 0;
        const int end = i == last.member ? last.offset : int(view->selectableText().size());
        view->setSelectedRange(start, end);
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
