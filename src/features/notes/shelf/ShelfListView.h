#pragma once

#include "features/notes/shelf/ShelfRowDelegate.h"
#include "ui/widgets/VellisListView.h"

#include <QPersistentModelIndex>
#include <QPixmap>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

class QTimer;
class QVariantAnimation;

namespace vellis {

// What the list draws around one row, outside the row itself: empty room above and below it and
// a section heading. A press on any of it presses nothing.
struct ShelfDecoration {
    enum class HeadingPlace { above, below };

    int above = 0;    // room above the row (and above a heading placed above it)
    int below = 0;    // room below the row (and below a heading placed below it)
    QString heading;  // no heading when empty
    HeadingPlace place = HeadingPlace::above;
    ShelfHeadingStyle style = ShelfHeadingStyle::section;
};

// The list of a list screen. It reads its rows only through the model: roles for what a row shows
// (painted by the row delegate, ShelfRowDelegate unless a screen brings its own), flags for how it
// behaves. A row without Qt::ItemIsEnabled is inert: it takes no press and the keyboard passes it
// by. A row with Qt::ItemIsDragEnabled shows a drag handle: a press on it lifts the row at once
// (no long-press delay), the lifted row follows the pointer grown by liftScale, the list scrolls
// by itself near its edges, and the drop reports where it went; such a row has no tap and no menu.
//
// Keys: Up and Down move the current row (inert rows are passed by), Enter and Return tap it,
// Delete asks for its deletion; Left and Right are left to the window (previous and next note).
// The current row is drawn with the press highlight only after a key has moved it and while the
// list has focus, so a list at rest, focused or not, looks as it always did. A tapped row becomes
// the current one: the keys go on from it (Delete deletes it, Down moves past it).
//
// The view also keeps what is not the model's: the shell's selected note (by key), decorations
// around rows, and room below the last row that scrolls but is no row. Near the end of the rows it
// asks the model for more, a viewport ahead.
class ShelfListView : public VellisListView {
    Q_OBJECT
public:
    // How far from an edge the list starts scrolling by itself, and its speed there: up to this
    // many pixels a second at the very edge, in proportion to how deep the pointer is.
    static constexpr int kAutoScrollEdge = 48;
    static constexpr double kAutoScrollVelocity = 50 * 16;

    explicit ShelfListView(QWidget* parent = nullptr);

    // Paints each row inside its decorations; the view keeps ownership with the caller.
    void setRowDelegate(QAbstractItemDelegate* rows);
    QAbstractItemDelegate* rowDelegate() const { return _rows; }

    void setDecorations(std::function<ShelfDecoration(const QModelIndex&)> decorations);
    ShelfDecoration decorationOf(const QModelIndex& index) const;
    // The row itself within its visual rectangle, without its decorations (viewport coordinates).
    QRect rowRect(const QModelIndex& index) const;

    // The row whose KeyRole is this key is drawn as the selected one.
    void setSelectedKey(std::optional<QString> key);
    const std::optional<QString>& selectedKey() const { return _selectedKey; }

    // Room below the last row, in pixels: the list scrolls that much further.
    void setBottomRoom(int room);
    int bottomRoom() const { return _bottomRoom; }

    bool isDragging() const { return _dragging; }
    // The dropped row still settles into its place, shrinking back to its size.
    bool isLanding() const { return !_landingKey.isEmpty(); }
    double liftProgress() const { return _lift; }
    // The current row is drawn highlighted, after a key moved it.
    bool showsKeyboardRow() const;
    // Enter, Delete, Up and Down act on the current row: a key moved it there or it was tapped.
    bool keysActOnCurrentRow() const;

    // The drag handle of a draggable row, in viewport coordinates (empty for other rows).
    QRect handleRectOf(int row) const;

    // For the row delegate's frame: how the view draws this row.
    QStyle::State rowState(const QModelIndex& index, QStyle::State given) const;
    bool isLifted(const QModelIndex& index) const;

signals:
    void tapped(int row);
    void secondaryTapped(int row, QPoint windowPosition);
    // A draggable row moved: its index among the draggable rows before and after the move.
    void moved(int from, int to);
    // Delete was pressed on the current row.
    void deleteRequested(int row);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void updateGeometries() override;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;

private:
    class RowFrame;

    QModelIndex rowAt(int row) const;
    bool isTappable(const QModelIndex& index) const;
    QList<int> draggableRows() const;
    // Where the lifted row would land among the draggable rows: a slot counted before removal.
    int dropSlot() const;
    QModelIndex landingIndex() const;
    void liftRow(const QModelIndex& index, const QPoint& at);
    void finishDrag();
    void endLanding();
    void autoScroll();
    void setPressed(const QModelIndex& index);
    void setKeyboardRowShown(bool shown);
    // The first Up or Down shows where the keyboard stands before it moves anything.
    bool revealKeyboardRow();
    void setCurrentQuietly(const QModelIndex& index);
    void fetchAhead();

    RowFrame* _frame;
    QPointer<QAbstractItemDelegate> _rows;
    ShelfRowDelegate* _defaultRows;
    std::function<ShelfDecoration(const QModelIndex&)> _decorations;
    std::optional<QString> _selectedKey;
    int _bottomRoom = 0;
    QPersistentModelIndex _pressed;
    bool _keyboardRowShown = false;
    bool _tappedRowCurrent = false;
    bool _dragging = false;
    QPersistentModelIndex _dragged;
    int _grabOffset = 0;
    int _pointerY = 0;
    double _lift = 0;
    QPixmap _liftedImage;
    QTimer* _scroller;
    QVariantAnimation* _liftAnimation;
    QVariantAnimation* _landAnimation;
    QTimer* _fetchAhead;
    mutable QPersistentModelIndex _landing;
    QString _landingKey;
    int _landFromTop = 0;
    double _land = 0;
};

}  // namespace vellis
