/*
 * Lays out, paints and steers a list whose rows may carry headings and room around them, and lets
 * draggable rows be carried to another place. RowFrame adds the decorations to the item rectangles
 * Qt works with, and rowRect() takes them off again for hit tests and drops. A left press lifts a
 * row by its handle or marks a tappable one, and the release leads to finishDrag() or tapped().
 * Drag and landing share _liftedImage, which paintEvent() draws over the rows. The view never
 * reorders rows itself: it emits moved() and then finds the landing row by its key.
 */
#include "features/notes/shelf/ShelfListView.h"

#include "features/notes/manual/ManualOrder.h"
#include "ui/theme/Theme.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>
#include <QVariantAnimation>

#include <cmath>

namespace vellis {

namespace {

constexpr int kFrameMs = 16;

// Rounded up because items are laid out in whole pixels: a heading of 30.2 takes 31. Size hint,
// painting and rowRect() all take the band from here, so they agree on where the row begins.
int headingBand(const ShelfDecoration& decoration, const QWidget* widget) {
    if (decoration.heading.isEmpty()) return 0;
    return int(std::ceil(
        ShelfRowDelegate::headingHeight(decoration.style, Theme::of(widget), Theme::instance().textScale())));
}

// The row within the rectangle of the row and its decorations.
QRect rowWithin(const QRect& rect, const ShelfDecoration& decoration, int band) {
    // An item 100 high with 8 above, 4 below and a band of 30 leaves a row of 58, which starts at
    // 38 when the heading is above and at 8 when it is below.
    const bool above = decoration.place == ShelfDecoration::HeadingPlace::above;
    return rect.adjusted(0, decoration.above + (above ? band : 0), 0,
                         -(decoration.below + (above ? 0 : band)));
}

}  // namespace

// Lays each row out inside its decorations: the row delegate sizes and paints the row itself, in
// the state the view gives it; the frame adds the room and paints the headings around it.
class ShelfListView::RowFrame : public QAbstractItemDelegate {
public:
    explicit RowFrame(ShelfListView* view) : QAbstractItemDelegate(view), _view(view) {}

    void setRows(QAbstractItemDelegate* rows) {
        // The view listens to the frame only, so the row delegate's size changes are passed on as
        // the frame's own. The former delegate is disconnected first, or its signals would go on
        // causing layouts.
        if (_rows) disconnect(_rows, nullptr, this, nullptr);
        _rows = rows;
        if (_rows)
            connect(_rows, &QAbstractItemDelegate::sizeHintChanged, this,
                    &QAbstractItemDelegate::sizeHintChanged);
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        if (!_rows) return {};
        const QSize row = _rows->sizeHint(option, index);
        const ShelfDecoration decoration = _view->decorationOf(index);
        // This adds exactly what rowWithin() takes off, so the row delegate gets back the height
        // it asked for.
        return {row.width(),
                row.height() + decoration.above + decoration.below + headingBand(decoration, _view)};
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        if (!_rows) return;
        const ShelfDecoration decoration = _view->decorationOf(index);
        const int band = headingBand(decoration, _view);
        const QRect row = rowWithin(option.rect, decoration, band);
        if (band > 0) {
            const bool above = decoration.place == ShelfDecoration::HeadingPlace::above;
            // bottom() is the last pixel inside the row, so a band below it starts one pixel
            // further down.
            const QRectF bandRect(option.rect.left(), above ? row.top() - band : row.bottom() + 1,
                                  option.rect.width(), band);
            ShelfRowDelegate::paintHeading(*painter, bandRect, decoration.heading, decoration.style,
                                           Theme::of(_view), Theme::instance().textScale());
        }
        // Only the row is left out, after its heading has been painted: the heading stays in the
        // list while the lifted image stands for the row.
        if (_view->isLifted(index)) return;
        QStyleOptionViewItem rowOption(option);
        rowOption.rect = row;
        rowOption.state = _view->rowState(index, option.state);
        _rows->paint(painter, rowOption, index);
    }

private:
    ShelfListView* _view;
    // Becomes null if the delegate is deleted elsewhere; the frame then gives no size and paints
    // nothing.
    QPointer<QAbstractItemDelegate> _rows;
};

ShelfListView::ShelfListView(QWidget* parent)
    : VellisListView(parent),
      _frame(new RowFrame(this)),
      _defaultRows(new ShelfRowDelegate(this)),
      _scroller(new QTimer(this)),
      _liftAnimation(new QVariantAnimation(this)),
      _landAnimation(new QVariantAnimation(this)),
      _fetchAhead(new QTimer(this)) {
    // setItemDelegate() does not delete the delegate it replaces, so the first one is fetched
    // before the change and deleted after it.
    QAbstractItemDelegate* plain = itemDelegate();
    setItemDelegate(_frame);
    delete plain;
    setRowDelegate(_defaultRows);
    setUniformItemSizes(false);
    // Wrapped titles take another height at another width: a change of width lays the rows out
    // again (a list view only does so for wrapping text).
    setResizeMode(QListView::Adjust);
    setWordWrap(true);
    // Long lists show their first rows before the rest is measured.
    setLayoutMode(QListView::Batched);
    setBatchSize(64);
    setMouseTracking(true);
    // Rows show no hover; the press highlight follows presses.
    viewport()->setAttribute(Qt::WA_Hover, false);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    setFocusPolicy(Qt::StrongFocus);
    _scroller->setInterval(kFrameMs);
    connect(_scroller, &QTimer::timeout, this, &ShelfListView::autoScroll);
    _liftAnimation->setStartValue(0.0);
    _liftAnimation->setEndValue(1.0);
    _liftAnimation->setDuration(VellisMotion::standard().durationMs);
    // Runs from 1 down to 0: _land is the share of the way still to go, and the scale of the image
    // follows it too.
    _landAnimation->setStartValue(1.0);
    _landAnimation->setEndValue(0.0);
    _landAnimation->setDuration(VellisMotion::standard().durationMs);
    connect(_landAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        _land = value.toDouble();
        viewport()->update();
    });
    connect(_landAnimation, &QVariantAnimation::finished, this, &ShelfListView::endLanding);
    connect(_liftAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        _lift = value.toDouble();
        viewport()->update();
    });
    // With no interval, the timer fires once control is back in the event loop. Starting it again
    // before that only restarts it, so a burst of geometry updates ends in one fetch.
    _fetchAhead->setSingleShot(true);
    _fetchAhead->setInterval(0);
    connect(_fetchAhead, &QTimer::timeout, this, &ShelfListView::fetchAhead);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &ShelfListView::fetchAhead);
}

void ShelfListView::setRowDelegate(QAbstractItemDelegate* rows) {
    _rows = rows;
    _frame->setRows(rows);
    // Another delegate may give other heights, so a repaint alone would leave rows in rectangles
    // of the old size.
    scheduleDelayedItemsLayout();
    viewport()->update();
}

// The function is asked anew for each size hint, paint and hit test. It has to be quick and give
// the same answer until it is set again, or rows would be painted and pressed away from where they
// were laid out.
void ShelfListView::setDecorations(std::function<ShelfDecoration(const QModelIndex&)> decorations) {
    _decorations = std::move(decorations);
    scheduleDelayedItemsLayout();
    viewport()->update();
}

ShelfDecoration ShelfListView::decorationOf(const QModelIndex& index) const {
    return _decorations && index.isValid() ? _decorations(index) : ShelfDecoration{};
}

QRect ShelfListView::rowRect(const QModelIndex& index) const {
    const QRect rect = visualRect(index);
    if (!rect.isValid()) return {};
    const ShelfDecoration decoration = decorationOf(index);
    return rowWithin(rect, decoration, headingBand(decoration, this));
}

void ShelfListView::setSelectedKey(std::optional<QString> key) {
    if (key == _selectedKey) return;
    _selectedKey = std::move(key);
    viewport()->update();
}

void ShelfListView::setBottomRoom(int room) {
    if (room == _bottomRoom) return;
    _bottomRoom = room;
    // The scroll range is worked out there, and nothing else would renew it for a change of room
    // alone.
    updateGeometries();
}

bool ShelfListView::showsKeyboardRow() const {
    return _keyboardRowShown && hasFocus() && currentIndex().isValid();
}

bool ShelfListView::keysActOnCurrentRow() const {
    return (_keyboardRowShown || _tappedRowCurrent) && hasFocus() && currentIndex().isValid();
}

QStyle::State ShelfListView::rowState(const QModelIndex& index, QStyle::State given) const {
    // Qt's own marks (its selection, focus, hover) are not this list's looks.
    QStyle::State state = given & ~(QStyle::State_Selected | QStyle::State_HasFocus |
                                    QStyle::State_MouseOver | QStyle::State_Sunken);
    // Compared by key and not by index, so the mark stays with its note when rows are replaced or
    // change places.
    if (_selectedKey && index.data(KeyRole).toString() == *_selectedKey) state |= QStyle::State_Selected;
    // A pressed row and the keyboard's row share one state bit, so the delegate has a single
    // highlight to paint.
    if ((_pressed.isValid() && _pressed == index) || (showsKeyboardRow() && index == currentIndex()))
        state |= QStyle::State_Sunken;
    return state;
}

bool ShelfListView::isLifted(const QModelIndex& index) const {
    // While dragging, the held row is left out of the list; afterwards the row being landed on is,
    // until endLanding() clears the key.
    if (_dragging) return _dragged.isValid() && _dragged == index;
    return isLanding() && index == landingIndex();
}

QModelIndex ShelfListView::rowAt(int row) const {
    return model() ? model()->index(row, modelColumn(), rootIndex()) : QModelIndex();
}

bool ShelfListView::isTappable(const QModelIndex& index) const {
    const Qt::ItemFlags flags = index.flags();
    return index.isValid() && flags.testFlag(Qt::ItemIsEnabled) && !flags.testFlag(Qt::ItemIsDragEnabled);
}

// Positions in this result are the numbers moved() reports: for a heading, a, b, a spacer and c,
// with a, b and c draggable, it holds 1, 2, 4, and c has index 2.
QList<int> ShelfListView::draggableRows() const {
    QList<int> rows;
    if (!model()) return rows;
    const int count = model()->rowCount(rootIndex());
    for (int row = 0; row < count; ++row)
        if (rowAt(row).flags().testFlag(Qt::ItemIsDragEnabled)) rows << row;
    return rows;
}

QRect ShelfListView::handleRectOf(int row) const {
    const QModelIndex index = rowAt(row);
    if (!index.isValid() || !index.flags().testFlag(Qt::ItemIsDragEnabled)) return {};
    // Rounded outwards, so a pixel the handle covers only in part takes the press as well.
    return ShelfRowDelegate::handleRect(QRectF(rowRect(index)), Theme::of(this)).toAlignedRect();
}

void ShelfListView::setPressed(const QModelIndex& index) {
    if (_pressed == index) return;
    _pressed = index;
    viewport()->update();
}

void ShelfListView::setKeyboardRowShown(bool shown) {
    if (shown == _keyboardRowShown) return;
    _keyboardRowShown = shown;
    viewport()->update();
}

void ShelfListView::setCurrentQuietly(const QModelIndex& index) {
    if (!selectionModel()) return;
    // The row is where the pointer is: the list does not scroll to it.
    const bool scrolls = hasAutoScroll();
    setAutoScroll(false);
    // NoUpdate moves the current row without touching Qt's own selection, which rowState() would
    // mask anyway.
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    setAutoScroll(scrolls);
}

void ShelfListView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !model()) {
        VellisListView::mousePressEvent(event);
        return;
    }
    // The base class is not called for a left press, so Qt starts no selection or drag of its own
    // beside this one.
    event->accept();
    setKeyboardRowShown(false);
    _tappedRowCurrent = false;
    const QPoint at = event->position().toPoint();
    const QModelIndex index = indexAt(at);
    // indexAt() also finds a row by its heading or room, so the point is tested against the row
    // proper.
    if (!index.isValid() || !rowRect(index).contains(at)) {
        setPressed({});
        return;
    }
    // Tested before the tap, since a draggable row is not tappable: a press beside its handle
    // leaves nothing pressed.
    if (handleRectOf(index.row()).contains(at)) {
        liftRow(index, at);
        return;
    }
    setPressed(isTappable(index) ? index : QModelIndex());
}

void ShelfListView::mouseMoveEvent(QMouseEvent* event) {
    if (!_dragging) {
        // A press that moves selects nothing: presses are this list's own.
        if (event->buttons().testFlag(Qt::LeftButton))
            event->accept();
        else
            VellisListView::mouseMoveEvent(event);
        return;
    }
    event->accept();
    _pointerY = int(event->position().y());
    // Positive inside either edge band. In a viewport 600 high, a pointer at 20 or at 580 is 28
    // deep, while one at 300 gives -252. The timer then keeps scrolling even if the pointer rests.
    const int depth = qMax(kAutoScrollEdge - _pointerY, _pointerY - (viewport()->height() - kAutoScrollEdge));
    if (depth > 0 && !_scroller->isActive()) _scroller->start();
    viewport()->update();
}

void ShelfListView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        VellisListView::mouseReleaseEvent(event);
        return;
    }
    event->accept();
    if (_dragging) {
        _pointerY = int(event->position().y());
        finishDrag();
        return;
    }
    // Copied first, because setPressed({}) clears the member the release is compared with.
    const QPersistentModelIndex pressed = _pressed;
    setPressed({});
    const QPoint at = event->position().toPoint();
    if (!pressed.isValid() || pressed != indexAt(at) || !rowRect(pressed).contains(at)) return;
    // The keyboard goes on from the row last tapped.
    setCurrentQuietly(pressed);
    _tappedRowCurrent = true;
    // Emitted last: a slot may replace the rows, and nothing after it relies on them.
    emit tapped(pressed.row());
}

void ShelfListView::leaveEvent(QEvent* event) {
    if (!_dragging) setPressed({});
    VellisListView::leaveEvent(event);
}

void ShelfListView::contextMenuEvent(QContextMenuEvent* event) {
    const QModelIndex index = indexAt(event->pos());
    if (_dragging || !isTappable(index) || !rowRect(index).contains(event->pos())) return;
    event->accept();
    emit secondaryTapped(index.row(), viewport()->mapTo(window(), event->pos()));
}

void ShelfListView::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Left:
        case Qt::Key_Right:
            // The window's: the previous and the next note.
            event->ignore();
            return;
        case Qt::Key_Enter:
        case Qt::Key_Return:
        case Qt::Key_Delete: {
            // Only the row the keyboard stands on, and only what a pointer could do to it.
            const QModelIndex current = currentIndex();
            if (!keysActOnCurrentRow() || !isTappable(current)) {
                event->ignore();
                return;
            }
            event->accept();
            if (event->key() == Qt::Key_Delete)
                emit deleteRequested(current.row());
            else
                emit tapped(current.row());
            return;
        }
        case Qt::Key_Up:
        case Qt::Key_Down:
            // A key pressed while no row is in use only shows where the keyboard stands. If no row
            // can be shown, it goes on to the ordinary move.
            if (!keysActOnCurrentRow() && revealKeyboardRow()) {
                event->accept();
                return;
            }
            break;
        default:
            break;
    }
    // The base class moves the current row through moveCursor(). A key that leaves it where it
    // was, such as Up on the first stop, does not turn the highlight on.
    const QPersistentModelIndex before = currentIndex();
    VellisListView::keyPressEvent(event);
    if (before != currentIndex()) setKeyboardRowShown(true);
}

bool ShelfListView::revealKeyboardRow() {
    if (!model()) return false;
    const QRect shown = viewport()->rect();
    QModelIndex row = currentIndex();
    // An invalid index has no flags, so a list without a current row takes this way too.
    if (!row.flags().testFlag(Qt::ItemIsEnabled) || !shown.intersects(rowRect(row))) {
        // Out of sight: the first row from the top of the view that the keyboard can stop on,
        // passing one the view has scrolled half away.
        row = {};
        const QModelIndex top = indexAt(QPoint(shown.width() / 2, 0));
        const int count = model()->rowCount(rootIndex());
        // With enabled rows at -30 and 40, the first is kept in reserve and the second is taken.
        // The reserve counts when no later enabled row starts at or below the top edge, as with
        // one very tall last row.
        for (int next = top.isValid() ? top.row() : 0; next < count; ++next) {
            const QModelIndex candidate = rowAt(next);
            if (!candidate.flags().testFlag(Qt::ItemIsEnabled)) continue;
            if (!row.isValid()) row = candidate;
            if (rowRect(candidate).top() >= 0) {
                row = candidate;
                break;
            }
        }
    }
    if (!row.isValid()) return false;
    if (row != currentIndex()) setCurrentIndex(row);
    scrollTo(row);
    setKeyboardRowShown(true);
    return true;
}

// Replaces Qt's steps with ones that pass inert rows by. For a heading, a, a spacer and b, Down on
// a gives b; Down on b finds nothing and stays on b.
QModelIndex ShelfListView::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) {
    if (!model()) return {};
    const int count = model()->rowCount(rootIndex());
    const QModelIndex current = currentIndex();
    // The first row from `row` on, `step` at a time, that the keyboard can stop on.
    const auto stopFrom = [&](int row, int step) -> QModelIndex {
        for (; row >= 0 && row < count; row += step) {
            const QModelIndex index = rowAt(row);
            if (index.flags().testFlag(Qt::ItemIsEnabled)) return index;
        }
        return {};
    };
    const auto orCurrent = [&](const QModelIndex& index) { return index.isValid() ? index : current; };
    switch (action) {
        case MoveUp:
        case MovePrevious:
            // Without a current row, Up begins at the first stop, just as Down does.
            return current.isValid() ? orCurrent(stopFrom(current.row() - 1, -1)) : stopFrom(0, 1);
        case MoveDown:
        case MoveNext:
            return orCurrent(stopFrom(current.isValid() ? current.row() + 1 : 0, 1));
        case MoveHome:
            return stopFrom(0, 1);
        case MoveEnd:
            return stopFrom(count - 1, -1);
        case MovePageUp:
        case MovePageDown: {
            const QModelIndex page = VellisListView::moveCursor(action, modifiers);
            if (!page.isValid()) return current;
            const int step = action == MovePageUp ? -1 : 1;
            // A page step may end on an inert row. The search goes on in the direction of the step
            // and then turns back, so Page Down onto a closing spacer gives the nearest stop above
            // it.
            const QModelIndex stop = stopFrom(page.row(), step);
            return orCurrent(stop.isValid() ? stop : stopFrom(page.row(), -step));
        }
        case MoveLeft:
        case MoveRight:
            break;
    }
    return current;
}

void ShelfListView::focusOutEvent(QFocusEvent* event) {
    // Both flags go, so when focus returns, Enter and Delete do nothing until an arrow key or a
    // tap has chosen a row again.
    setKeyboardRowShown(false);
    _tappedRowCurrent = false;
    VellisListView::focusOutEvent(event);
}

void ShelfListView::updateGeometries() {
    VellisListView::updateGeometries();
    if (_bottomRoom > 0 && model() && model()->rowCount(rootIndex()) > 0) {
        QScrollBar* bar = verticalScrollBar();
        // The base class knows nothing of the room, so the range is set again after it: contents
        // of 1000, room of 80 and a viewport of 600 give 0 to 480.
        bar->setRange(0, qMax(0, contentsSize().height() + _bottomRoom - viewport()->height()));
    }
    // Once the layout has settled: measuring the last row here could lay the rows out again.
    _fetchAhead->start();
}

void ShelfListView::fetchAhead() {
    QAbstractItemModel* rows = model();
    if (!rows || !rows->canFetchMore(rootIndex())) return;
    const int count = rows->rowCount(rootIndex());
    if (count > 0) {
        // Asked at the very end, a list with room below its rows would wait for the reader to
        // scroll through the room first.
        const QRect last = visualRect(rowAt(count - 1));
        // The rectangle is in viewport coordinates: at a height of 600, more is asked for once the
        // last row ends at 1200 or less. A last row not yet laid out has no valid rectangle, and
        // the question waits for a later update.
        if (!last.isValid() || last.bottom() > 2 * viewport()->height()) return;
    }
    rows->fetchMore(rootIndex());
}

void ShelfListView::liftRow(const QModelIndex& index, const QPoint& at) {
    // A row still settling from the last drop is finished first, as it uses the same image and
    // would be drawn from the new one.
    endLanding();
    const QRect rect = rowRect(index);
    const qreal ratio = devicePixelRatioF();
    // Made in device pixels to stay sharp: a row of 300 by 60 at a ratio of 1.5 takes 450 by 90.
    // The ratio set on the image lets the painter below go on in logical pixels.
    _liftedImage = QPixmap((QSizeF(rect.size()) * ratio).toSize());
    _liftedImage.setDevicePixelRatio(ratio);
    _liftedImage.fill(Qt::transparent);
    if (_rows) {
        QPainter painter(&_liftedImage);
        const VellisTheme theme = Theme::of(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(theme.colors.surface);
        // The row gets a card of its own to lie on, because it will pass over other rows.
        painter.drawRoundedRect(QRectF(QPointF(0, 0), QSizeF(rect.size())).adjusted(4, 1, -4, -1),
                                theme.space.radius, theme.space.radius);
        QStyleOptionViewItem option;
        initViewItemOption(&option);
        option.rect = QRect(QPoint(0, 0), rect.size());
        option.state = rowState(index, option.state) & ~QStyle::State_Sunken;
        // Painted by the row delegate and not by the frame, so headings and room stay behind in
        // the list.
        _rows->paint(&painter, option, index);
    }
    _dragging = true;
    _dragged = index;
    // Keeps the grabbed spot under the pointer: pressed at 130 on a row starting at 100, the
    // offset is 30, and a pointer at 200 draws the row at 170.
    _grabOffset = at.y() - rect.top();
    _pointerY = at.y();
    setPressed({});
    _liftAnimation->stop();
    _liftAnimation->setDirection(QAbstractAnimation::Forward);
    _liftAnimation->start();
    viewport()->update();
}

int ShelfListView::dropSlot() const {
    const QList<int> rows = draggableRows();
    const int top = _pointerY - _grabOffset;
    const int liftedMiddle = top + rowRect(_dragged).height() / 2;
    int slot = 0;
    // Rows of 60 at 0, 60 and 120 have centres 29, 89 and 149. The first, held with its top at 70,
    // has its middle at 100 and gives slot 2, the gap before the third. The held row's own place
    // is counted as well.
    for (int i = 0; i < rows.size(); ++i)
        if (liftedMiddle > rowRect(rowAt(rows[i])).center().y()) slot = i + 1;
    return slot;
}

QModelIndex ShelfListView::landingIndex() const {
    if (_landingKey.isEmpty() || !model()) return {};
    // The stored index counts only while its row still carries the key, so the search below runs
    // just when rows have been replaced, not at each paint.
    if (_landing.isValid() && _landing.data(KeyRole).toString() == _landingKey) return _landing;
    // The rows were made anew: the landing row is found by its key.
    const QModelIndexList found =
        model()->match(rowAt(0), KeyRole, _landingKey, 1, Qt::MatchExactly | Qt::MatchCaseSensitive);
    _landing = found.isEmpty() ? QModelIndex() : found.first();
    return _landing;
}

void ShelfListView::finishDrag() {
    _scroller->stop();
    _liftAnimation->stop();
    // The dragged row may have gone while it was held.
    const QPersistentModelIndex dragged = _dragged;
    // Worked out before the drag state is cleared, since dropSlot() measures _dragged. A row that
    // is gone or no longer draggable gives -1, and no move is reported.
    const int from = dragged.isValid() ? int(draggableRows().indexOf(dragged.row())) : -1;
    const int to = from >= 0 ? manualorder::indexAfterMove(from, dropSlot()) : -1;
    _dragging = false;
    _dragged = QModelIndex();
    if (!dragged.isValid()) {
        endLanding();
        return;
    }
    // The row lands where the list puts it after the move, from where it was let go.
    _landing = dragged;
    // Set before moved() goes out: a slot may replace the rows right away, and the key is then the
    // only way back to the row.
    _landingKey = dragged.data(KeyRole).toString();
    _landFromTop = _pointerY - _grabOffset;
    // A row let go before it was fully lifted starts shrinking from the scale it had reached.
    _land = _lift;
    _lift = 0;
    if (from >= 0 && to >= 0 && to != from) emit moved(from, to);
    // Invalid when the slot took the row away or when the row has no key to be followed by; there
    // is then nothing to land on.
    if (!landingIndex().isValid()) {
        endLanding();
        return;
    }
    _landAnimation->stop();
    _landAnimation->setStartValue(_land);
    _landAnimation->start();
    viewport()->update();
}

void ShelfListView::endLanding() {
    _landAnimation->stop();
    // Clearing the key is what ends the landing: isLanding() reads it, and the row is painted in
    // the list again.
    _landingKey.clear();
    _landing = QModelIndex();
    _land = 0;
    _liftedImage = QPixmap();
    viewport()->update();
}

void ShelfListView::autoScroll() {
    if (!_dragging) {
        _scroller->stop();
        return;
    }
    const int height = viewport()->height();
    double step = 0;
    if (_pointerY < kAutoScrollEdge)
        step = -double(kAutoScrollEdge - _pointerY) / kAutoScrollEdge;
    else if (_pointerY > height - kAutoScrollEdge)
        step = double(_pointerY - (height - kAutoScrollEdge)) / kAutoScrollEdge;
    // Out of both edge bands the timer rests; the next move into one starts it again.
    if (step == 0) {
        _scroller->stop();
        return;
    }
    // Full speed is 800 pixels a second, or 12.8 a tick of 16 ms. The bound keeps a pointer far
    // outside the viewport at that speed.
    step = qBound(-1.0, step, 1.0) * kAutoScrollVelocity * kFrameMs / 1000.0;
    QScrollBar* bar = verticalScrollBar();
    // Rounded away from zero, because the bar takes whole pixels and a shallow depth would
    // otherwise not scroll at all. A pointer 12 deep at the top gives -3.2, which becomes -4.
    bar->setValue(bar->value() + int(step < 0 ? std::floor(step) : std::ceil(step)));
    // The pointer may be still, but the rows move beneath it, so the drop line has to be found
    // anew.
    viewport()->update();
}

void ShelfListView::paintEvent(QPaintEvent* event) {
    VellisListView::paintEvent(event);
    if (_liftedImage.isNull()) return;
    QPainter painter(viewport());
    const VellisTheme theme = Theme::of(this);
    double top;
    double scale;
    const QModelIndex landing = landingIndex();
    if (_dragging) {
        // Where the row would land.
        const QList<int> rows = draggableRows();
        if (rows.isEmpty()) return;
        const int slot = dropSlot();
        // The line runs along the top of the row that would follow, or under the last draggable
        // row when the slot lies past them all.
        const int lineY =
            slot < rows.size() ? rowRect(rowAt(rows[slot])).top() : rowRect(rowAt(rows.last())).bottom() + 1;
        painter.fillRect(QRectF(theme.space.lg, lineY - 1, viewport()->width() - 2 * theme.space.lg, 2),
                         theme.colors.accent);
        top = _pointerY - _grabOffset;
        scale = manualorder::liftScale(_lift);
    } else if (landing.isValid()) {
        const double target = rowRect(landing).top();
        // Let go at 400 with its place at 100, the image is at 250 when _land is 0.5. The target
        // is read at each paint, so the landing stays right while the list scrolls.
        top = target + (_landFromTop - target) * _land;
        scale = manualorder::liftScale(_land);
    } else {
        return;
    }
    // The lifted row, grown about its centre.
    const QSizeF size = QSizeF(_liftedImage.size()) / _liftedImage.devicePixelRatio();
    const QPointF center(size.width() / 2, top + size.height() / 2);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The origin moves to the centre before scaling, and the image is drawn from minus half its
    // size, so it grows evenly on all sides.
    painter.translate(center);
    painter.scale(scale, scale);
    painter.drawPixmap(QPointF(-size.width() / 2, -size.height() / 2), _liftedImage);
}

}  // namespace vellis
