#pragma once

#include "ui/widgets/SelectableText.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <utility>

namespace vellis {

// A region whose texts can be selected together: press and drag, or shift-click, select from one
// text view into the next, and Ctrl+C or the context menu copies the selection, the pieces of the
// views joined by line breaks. Hosts put their content inside; every descendant that is a
// SelectableText takes part, in reading order. The area keeps the anchor and the focus; each view
// only maps points to offsets and paints its share.
class TextSelectionArea : public QWidget {
    Q_OBJECT
public:
    explicit TextSelectionArea(QWidget* parent = nullptr);

    QString selectedText() const;
    bool hasSelection() const;
    void clearSelection();
    void copySelection() const;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    struct Member {
        QPointer<QWidget> widget;
        SelectableText* text = nullptr;  // the same object; valid while `widget` is
        QRect frame;                     // in the area's coordinates, when collected
    };
    struct Position {
        int member = -1;
        int offset = 0;
    };

    void collect();
    Position positionAt(const QPoint& point) const;
    void paintSelection();
    bool isAlive(int member) const;
    bool isEmpty() const;
    std::pair<Position, Position> ordered() const;

    QList<Member> _members;
    Position _anchor;
    Position _focus;
    int _paintedFirst = -1;
    int _paintedLast = -1;
    bool _dragging = false;
};

}  // namespace vellis
