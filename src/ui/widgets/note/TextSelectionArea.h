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
// SelectableText takes part, in reading order, and every text of a SelectableTextRun, built or not.
// The area keeps the anchor and the focus as (text, offset); each view only maps points to offsets
// and paints its share.
class TextSelectionArea : public QWidget {
    Q_OBJECT
public:
    explicit TextSelectionArea(QWidget* parent = nullptr);

    QString selectedText() const;
    bool hasSelection() const;
    void clearSelection();
    void copySelection() const;
    // A run built views for some of its texts: they take their share of the selection.
    void paintNewViews() { paintSelection(); }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    struct Member {
        QPointer<QWidget> widget;          // the text's view, or the run's widget
        SelectableText* text = nullptr;    // a text with a view of its own; valid while `widget` is
        SelectableTextRun* run = nullptr;  // or one text of a run, at `index`
        int index = -1;
        QRect frame;    // in the area's coordinates, when collected
        int found = 0;  // keeps a run's texts in order where their frames tie
    };
    struct Position {
        int member = -1;
        int offset = 0;
    };

    void collect();
    Position positionAt(const QPoint& point) const;
    void paintSelection();
    bool isAlive(int member) const;
    QString textOf(int member) const;
    SelectableText* viewOf(int member) const;
    // Where the member stands now: a run's texts move as their views are built.
    QRect frameOf(int member) const;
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
