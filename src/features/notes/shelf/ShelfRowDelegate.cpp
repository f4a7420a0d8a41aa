#include "features/notes/shelf/ShelfRowDelegate.h"

#include "features/notes/shelf/ShelfListModel.h"
#include "ui/theme/Theme.h"
#include "ui/theme/VellisIcon.h"
#include "ui/theme/VellisIcons.h"

#include <QAbstractScrollArea>
#include <QPainter>

#include <cmath>

namespace vellis {

namespace {

double handleWidth(const VellisTheme& theme) {
    return ShelfRowDelegate::kHandleIconSize + 2 * theme.space.md;
}

void drawIcon(QPainter& painter, const QString& icon, const QRectF& box, const QColor& color) {
    const QImage image = renderVellisIcon(icon, box.width(), color, painter.device()->devicePixelRatioF());
    painter.drawImage(box, image);
}

}  // namespace

ShelfRowDelegate::ShelfRowDelegate(const ShelfListModel& model, QObject* parent)
    : QStyledItemDelegate(parent), _model(model) {
    // Fonts and the text scale decide every height.
    connect(&Theme::instance(), &Theme::changed, this, [this] { _noteHeights.clear(); });
}

QRectF ShelfRowDelegate::handleRect(const QRectF& rowRect, const VellisTheme& theme) {
    const double width = handleWidth(theme);
    return QRectF(rowRect.right() - width - theme.space.sm, rowRect.top(), width, rowRect.height());
}

double ShelfRowDelegate::rowHeight(const ShelfRow& row, double width, const VellisTheme& theme) const {
    const double scale = Theme::instance().textScale();
    switch (row.kind) {
        case ShelfRow::Kind::spacer:
            return row.height;
        case ShelfRow::Kind::note: {
            const double cardWidth = row.draggable ? width - handleWidth(theme) - theme.space.sm : width;
            // The title wraps beside the pin and date, so all three decide the height.
            const QString shape =
                row.card.title + QChar(0) + row.card.dateText + (row.card.pinned ? u'p' : u'-');
            const auto cached = _noteHeights.constFind(row.key);
            if (cached != _noteHeights.constEnd() && cached->width == int(cardWidth) &&
                cached->shape == shape)
                return cached->height;
            const double height = NoteCardPainter::heightForWidth(row.card, cardWidth, theme, scale);
            _noteHeights.insert(row.key, {int(cardWidth), shape, height});
            return height;
        }
        case ShelfRow::Kind::entry:
            return std::ceil(2 * theme.space.md + qMax(kIconSize, theme.type.title.lineSpacing(scale)));
        case ShelfRow::Kind::heading:
            return std::ceil(theme.space.xl + theme.space.sm + theme.type.label.lineSpacing(scale));
        case ShelfRow::Kind::emptyHint:
            return std::ceil(2 * theme.space.xl + 2 * theme.type.body.lineSpacing(scale));
    }
    return 0;
}

QSize ShelfRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const VellisTheme theme = Theme::of(option.widget);
    // Rows span the list: the width is the viewport's, whatever rectangle the view asks with.
    const auto* view = qobject_cast<const QAbstractScrollArea*>(option.widget);
    const double width = view && view->viewport()->width() > 0 ? view->viewport()->width()
                         : option.rect.width() > 0             ? option.rect.width()
                                                               : 360;
    return {int(width), int(std::ceil(rowHeight(_model.at(index.row()), width, theme)))};
}

void ShelfRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const {
    if (index.row() == _liftedRow) return;
    paintRow(*painter, QRectF(option.rect), _model.at(index.row()), Theme::of(option.widget),
             index.row() == _pressedRow);
}

void ShelfRowDelegate::paintRow(QPainter& painter, const QRectF& rect, const ShelfRow& row,
                                const VellisTheme& theme, bool pressed) const {
    const double scale = Theme::instance().textScale();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    switch (row.kind) {
        case ShelfRow::Kind::spacer:
            break;
        case ShelfRow::Kind::note: {
            QRectF card = rect;
            if (row.draggable) {
                card.setRight(rect.right() - handleWidth(theme) - theme.space.sm);
                paintHandle(painter, handleRect(rect, theme), theme);
            }
            NoteCardPainter::paint(painter, card, row.card, theme, scale, pressed);
            break;
        }
        case ShelfRow::Kind::entry: {
            if (pressed) {
                painter.setPen(Qt::NoPen);
                painter.setBrush(theme.pressHighlight);
                painter.drawRoundedRect(
                    rect.adjusted(theme.space.sm, theme.space.xs / 2, -theme.space.sm, -theme.space.xs / 2),
                    theme.space.radius, theme.space.radius);
            }
            paintEntry(painter, rect, row, theme, scale);
            break;
        }
        case ShelfRow::Kind::heading: {
            const QRectF text =
                rect.adjusted(theme.space.lg, theme.space.xl, -theme.space.lg, -theme.space.sm);
            painter.setFont(theme.type.label.font(scale));
            painter.setPen(theme.colors.muted);
            painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, row.label);
            break;
        }
        case ShelfRow::Kind::emptyHint: {
            QFont font = theme.type.body.font(scale);
            font.setItalic(true);
            painter.setFont(font);
            painter.setPen(theme.colors.muted);
            painter.drawText(rect.adjusted(theme.space.lg, 0, -theme.space.lg, 0), Qt::AlignCenter,
                             row.label);
            break;
        }
    }
    painter.restore();
}

void ShelfRowDelegate::paintEntry(QPainter& painter, const QRectF& rect, const ShelfRow& row,
                                  const VellisTheme& theme, double scale) const {
    const QRectF inner = rect.adjusted(theme.space.lg, theme.space.md, -theme.space.lg, -theme.space.md);
    const double middle = inner.center().y();
    drawIcon(painter, row.icon, QRectF(inner.left(), middle - kIconSize / 2, kIconSize, kIconSize),
             theme.colors.ink);
    double right = inner.right();
    if (row.draggable) {
        const QRectF handle = handleRect(rect, theme);
        paintHandle(painter, handle, theme);
        right = handle.left();
    } else {
        drawIcon(painter, VellisIcons::chevron(),
                 QRectF(right - kIconSize, middle - kIconSize / 2, kIconSize, kIconSize), theme.colors.muted);
        right -= kIconSize + theme.space.sm;
    }
    if (!row.count.isEmpty()) {
        const QFont mono = theme.type.mono.font(scale);
        const double width = QFontMetricsF(mono).horizontalAdvance(row.count);
        painter.setFont(mono);
        painter.setPen(theme.colors.muted);
        painter.drawText(QRectF(right - width, inner.top(), width, inner.height()),
                         Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, row.count);
        right -= width + theme.space.md;
    }
    const double left = inner.left() + kIconSize + theme.space.md;
    const QFont font = theme.type.title.font(scale);
    painter.setFont(font);
    painter.setPen(theme.colors.ink);
    const QRectF label(left, inner.top(), qMax(0.0, right - left), inner.height());
    painter.drawText(label, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     QFontMetricsF(font).elidedText(row.label, Qt::ElideRight, label.width()));
}

void ShelfRowDelegate::paintHandle(QPainter& painter, const QRectF& rect, const VellisTheme& theme) const {
    const QPointF center = rect.center();
    drawIcon(painter, VellisIcons::reorder(),
             QRectF(center.x() - kHandleIconSize / 2, center.y() - kHandleIconSize / 2, kHandleIconSize,
                    kHandleIconSize),
             theme.colors.muted);
}

}  // namespace vellis
