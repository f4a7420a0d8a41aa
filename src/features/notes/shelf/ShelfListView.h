#pragma once

#include <QListView>
#include <QPixmap>
#include <QPointer>

class QTimer;
class QVariantAnimation;

namespace vellis {

class ShelfListModel;
class ShelfRowDelegate;

// The list of a list screen: rows of a ShelfListModel painted by a ShelfRowDelegate, a tap or a
// secondary click reported by row, and the reordering of draggable rows. A press on a row's drag
// handle lifts it at once (no long-press delay); the lifted row follows the pointer, grown by
// liftScale, the list scrolls by itself near its edges, and the drop reports where it went.
class ShelfListView : public QListView {
    Q_OBJECT
public:
    // How far from an edge the list starts scrolling by itself, and its speed there: up to this
    // many pixels a second at the very edge, in proportion to how deep the pointer is.
    static constexpr int kAutoScrollEdge = 48;
    static constexpr double kAutoScrollVelocity = 50 * 16;

    explicit ShelfListView(QWidget* parent = nullptr);

    void setShelf(ShelfListModel* model, ShelfRowDelegate* delegate);
    bool isDragging() const { return _dragRow >= 0; }
    // The dropped row still settles into its place, shrinking back to its size.
    bool isLanding() const { return !_landingKey.isEmpty(); }
    double liftProgress() const { return _lift; }

    // The drag handle of a draggable row, in viewport coordinates (empty for other rows).
    QRect handleRectOf(int row) const;

signals:
    void tapped(int row);
    void secondaryTapped(int row, QPoint windowPosition);
    // A draggable row moved: its index among the draggable rows before and after the move.
    void moved(int from, int to);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QList<int> draggableRows() const;
    // Where the lifted row would land among the draggable rows: a slot counted before removal.
    int dropSlot() const;
    void liftRow(int row, const QPoint& at);
    void finishDrag();
    void endLanding();
    void autoScroll();
    void setPressed(int row);

    QPointer<ShelfListModel> _shelf;
    ShelfRowDelegate* _delegate = nullptr;
    int _pressedRow = -1;
    int _dragRow = -1;
    int _grabOffset = 0;
    int _pointerY = 0;
    double _lift = 0;
    QPixmap _liftedImage;
    QTimer* _scroller;
    QVariantAnimation* _liftAnimation;
    QVariantAnimation* _landAnimation;
    QString _landingKey;
    int _landFromTop = 0;
    double _land = 0;
};

}  // namespace vellis
