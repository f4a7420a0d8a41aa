#include "features/notes/shelf/ShelfListView.h"

#include "features/notes/manual/ManualOrder.h"
#include "features/notes/shelf/ShelfListModel.h"
#include "features/notes/shelf/ShelfRowDelegate.h"
#include "ui/theme/Theme.h"

#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>
#include <QVariantAnimation>

namespace vellis {

namespace {
constexpr int kFrameMs = 16;
}

ShelfListView::ShelfListView(QWidget* parent)
    : QListView(parent),
      _scroller(new QTimer(this)),
      _liftAnimation(new QVariantAnimation(this)),
      _landAnimation(new QVariantAnimation(this)) {
    setFrameShape(QFrame::NoFrame);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setUniformItemSizes(false);
    // Wrapped titles take another height at another width: a change of width lays the rows out
    // again (a list view only does so for wrapping text).
    setResizeMode(QListView::Adjust);
    setWordWrap(true);
    // Long lists show their first rows before the rest is measured.
    setLayoutMode(QListView::Batched);
    setBatchSize(64);
    setMouseTracking(true);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    setFocusPolicy(Qt::NoFocus);
    _scroller->setInterval(kFrameMs);
    connect(_scroller, &QTimer::timeout, this, &ShelfListView::autoScroll);
    _liftAnimation->setStartValue(0.0);
    _liftAnimation->setEndValue(1.0);
    _liftAnimation->setDuration(VellisMotion::standard().durationMs);
    connect(&Theme::instance(), &Theme::changed, this, [this] {
        scheduleDelayedItemsLayout();
        viewport()->update();
    });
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
}

void ShelfListView::setShelf(ShelfListModel* model, ShelfRowDelegate* delegate) {
    _shelf = model;
    _delegate = delegate;
    setModel(model);
    setItemDelegate(delegate);
}

QList<int> ShelfListView::draggableRows() const {
    QList<int> rows;
    if (!_shelf) return rows;
    for (int row = 0; row < _shelf->rowCount(); ++row)
        if (_shelf->at(row).draggable) rows << row;
    return rows;
}

QRect ShelfListView::handleRectOf(int row) const {
    if (!_shelf || row < 0 || row >= _shelf->rowCount() || !_shelf->at(row).draggable) return {};
    const QRect rect = visualRect(_shelf->index(row));
    return ShelfRowDelegate::handleRect(QRectF(rect), Theme::of(this)).toAlignedRect();
}

void ShelfListView::setPressed(int row) {
    if (row == _pressedRow) return;
    _pressedRow = row;
    if (_delegate) _delegate->setPressedRow(row);
    viewport()->update();
}

void ShelfListView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !_shelf) {
        QListView::mousePressEvent(event);
        return;
    }
    event->accept();
    const QPoint at = event->position().toPoint();
    const int row = indexAt(at).row();
    if (row >= 0 && handleRectOf(row).contains(at)) {
        liftRow(row, at);
        return;
    }
    const bool tappable =
        row >= 0 && !_shelf->at(row).draggable &&
        (_shelf->at(row).kind == ShelfRow::Kind::note || _shelf->at(row).kind == ShelfRow::Kind::entry);
    setPressed(tappable ? row : -1);
}

void ShelfListView::mouseMoveEvent(QMouseEvent* event) {
    if (_dragRow < 0) {
        QListView::mouseMoveEvent(event);
        return;
    }
    event->accept();
    _pointerY = int(event->position().y());
    const int depth = qMax(kAutoScrollEdge - _pointerY, _pointerY - (viewport()->height() - kAutoScrollEdge));
    if (depth > 0 && !_scroller->isActive()) _scroller->start();
    viewport()->update();
}

void ShelfListView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QListView::mouseReleaseEvent(event);
        return;
    }
    event->accept();
    if (_dragRow >= 0) {
        _pointerY = int(event->position().y());
        finishDrag();
        return;
    }
    const int pressed = _pressedRow;
    setPressed(-1);
    if (pressed >= 0 && indexAt(event->position().toPoint()).row() == pressed) emit tapped(pressed);
}

void ShelfListView::leaveEvent(QEvent* event) {
    if (_dragRow < 0) setPressed(-1);
    QListView::leaveEvent(event);
}

void ShelfListView::contextMenuEvent(QContextMenuEvent* event) {
    const int row = indexAt(event->pos()).row();
    if (row < 0 || !_shelf || _shelf->at(row).draggable || _dragRow >= 0) return;
    event->accept();
    emit secondaryTapped(row, viewport()->mapTo(window(), event->pos()));
}

void ShelfListView::liftRow(int row, const QPoint& at) {
    endLanding();
    const QRect rect = visualRect(_shelf->index(row));
    const qreal ratio = devicePixelRatioF();
    _liftedImage = QPixmap((QSizeF(rect.size()) * ratio).toSize());
    _liftedImage.setDevicePixelRatio(ratio);
    _liftedImage.fill(Qt::transparent);
    {
        QPainter painter(&_liftedImage);
        const VellisTheme theme = Theme::of(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(theme.colors.surface);
        painter.drawRoundedRect(QRectF(QPointF(0, 0), QSizeF(rect.size())).adjusted(4, 1, -4, -1),
                                theme.space.radius, theme.space.radius);
        _delegate->paintRow(painter, QRectF(QPointF(0, 0), QSizeF(rect.size())), _shelf->at(row), theme,
                            false);
    }
    _dragRow = row;
    _grabOffset = at.y() - rect.top();
    _pointerY = at.y();
    setPressed(-1);
    _delegate->setLiftedRow(row);
    _liftAnimation->stop();
    _liftAnimation->setDirection(QAbstractAnimation::Forward);
    _liftAnimation->start();
    viewport()->update();
}

int ShelfListView::dropSlot() const {
    const QList<int> rows = draggableRows();
    const int top = _pointerY - _grabOffset;
    const int liftedMiddle = top + visualRect(_shelf->index(_dragRow)).height() / 2;
    int slot = 0;
    for (int i = 0; i < rows.size(); ++i) {
        const QRect rect = visualRect(_shelf->index(rows[i]));
        if (liftedMiddle > rect.center().y()) slot = i + 1;
    }
    return slot;
}

void ShelfListView::finishDrag() {
    _scroller->stop();
    _liftAnimation->stop();
    if (!_shelf) {
        _dragRow = -1;
        endLanding();
        return;
    }
    const QList<int> rows = draggableRows();
    const int from = int(rows.indexOf(_dragRow));
    const int to = from >= 0 ? manualorder::indexAfterMove(from, dropSlot()) : -1;
    // The row lands where the list puts it after the move, from where it was let go.
    _landingKey = _shelf->at(_dragRow).key;
    _landFromTop = _pointerY - _grabOffset;
    _land = _lift;
    _dragRow = -1;
    _lift = 0;
    if (from >= 0 && to >= 0 && to != from) emit moved(from, to);
    if (!_shelf || _shelf->rowOfKey(_landingKey) < 0) {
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
    _landingKey.clear();
    _land = 0;
    _liftedImage = QPixmap();
    if (_delegate) _delegate->setLiftedRow(-1);
    viewport()->update();
}

void ShelfListView::autoScroll() {
    if (_dragRow < 0) {
        _scroller->stop();
        return;
    }
    const int height = viewport()->height();
    double step = 0;
    if (_pointerY < kAutoScrollEdge)
        step = -double(kAutoScrollEdge - _pointerY) / kAutoScrollEdge;
    else if (_pointerY > height - kAutoScrollEdge)
        step = double(_pointerY - (height - kAutoScrollEdge)) / kAutoScrollEdge;
    if (step == 0) {
        _scroller->stop();
        return;
    }
    step = qBound(-1.0, step, 1.0) * kAutoScrollVelocity * kFrameMs / 1000.0;
    QScrollBar* bar = verticalScrollBar();
    bar->setValue(bar->value() + int(step < 0 ? std::floor(step) : std::ceil(step)));
    viewport()->update();
}

void ShelfListView::paintEvent(QPaintEvent* event) {
    const int landingRow = isLanding() && _shelf ? _shelf->rowOfKey(_landingKey) : -1;
    if (isLanding() && _delegate) _delegate->setLiftedRow(landingRow);
    QListView::paintEvent(event);
    if (_liftedImage.isNull()) return;
    QPainter painter(viewport());
    const VellisTheme theme = Theme::of(this);
    double top;
    double scale;
    if (_dragRow >= 0) {
        // Where the row would land.
        const QList<int> rows = draggableRows();
        const int slot = dropSlot();
        int lineY;
        if (slot < rows.size())
            lineY = visualRect(_shelf->index(rows[slot])).top();
        else
            lineY = visualRect(_shelf->index(rows.last())).bottom() + 1;
        painter.fillRect(QRectF(theme.space.lg, lineY - 1, viewport()->width() - 2 * theme.space.lg, 2),
                         theme.colors.accent);
        top = _pointerY - _grabOffset;
        scale = manualorder::liftScale(_lift);
    } else if (landingRow >= 0) {
        const double target = visualRect(_shelf->index(landingRow)).top();
        top = target + (_landFromTop - target) * _land;
        scale = manualorder::liftScale(_land);
    } else {
        return;
    }
    // The lifted row, grown about its centre.
    const QSizeF size = QSizeF(_liftedImage.size()) / _liftedImage.devicePixelRatio();
    const QPointF center(size.width() / 2, top + size.height() / 2);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.translate(center);
    painter.scale(scale, scale);
    painter.drawPixmap(QPointF(-size.width() / 2, -size.height() / 2), _liftedImage);
}

}  // namespace vellis
