#include "features/notes/shelf/ShelfRowDelegate.h"

#include "ui/theme/Theme.h"
#include "ui/theme/VellisIcon.h"
#include "ui/theme/VellisIcons.h"
#include "ui/widgets/note/NoteCardPainter.h"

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

bool isDraggable(const QModelIndex& index) {
    return index.flags().testFlag(Qt::ItemIsDragEnabled);
}

NoteCardContent cardOf(const QModelIndex& index, bool selected) {
    return {index.data(PrimaryTextRole).toString(), index.data(SecondaryTextRole).toString(),
            index.data(TrailingTextRole).toString(), index.data(PinnedRole).toBool(), selected};
}

}  // namespace

ShelfRowDelegate::ShelfRowDelegate(QObject* parent) : QStyledItemDelegate(parent) {
    // Fonts and the text scale decide every height.
    connect(&Theme::instance(), &Theme::changed, this, [this] { _noteHeights.clear(); });
}

void ShelfRowDelegate::setSectionLook(int section, ShelfRowKind kind, const QString& icon) {
    _sectionLooks.insert(section, {kind, icon});
}

ShelfRowDelegate::Look ShelfRowDelegate::lookOf(const QModelIndex& index) const {
    Look look = _sectionLooks.value(index.data(SectionRole).toInt());
    const QVariant kind = index.data(RowKindRole);
    if (kind.isValid()) look.kind = ShelfRowKind(kind.toInt());
    const QVariant icon = index.data(IconRole);
    if (icon.isValid()) look.icon = icon.toString();
    return look;
}

QRectF ShelfRowDelegate::handleRect(const QRectF& rowRect, const VellisTheme& theme) {
    const double width = handleWidth(theme);
    return QRectF(rowRect.right() - width - theme.space.sm, rowRect.top(), width, rowRect.height());
}

double ShelfRowDelegate::headingHeight(ShelfHeadingStyle style, const VellisTheme& theme, double textScale) {
    const double line = theme.type.label.lineSpacing(textScale);
    switch (style) {
        case ShelfHeadingStyle::section:
            return std::ceil(theme.space.xl + theme.space.sm + line);
        case ShelfHeadingStyle::group:
            // As a text block in a band with whole-pixel margins.
            return int(theme.space.lg) + std::ceil(line) + int(theme.space.xs);
    }
    return 0;
}

void ShelfRowDelegate::paintHeading(QPainter& painter, const QRectF& band, const QString& text,
                                    ShelfHeadingStyle style, const VellisTheme& theme, double textScale) {
    painter.save();
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QFont font = theme.type.label.font(textScale);
    painter.setFont(font);
    painter.setPen(theme.colors.muted);
    switch (style) {
        case ShelfHeadingStyle::section:
            painter.drawText(band.adjusted(theme.space.lg, theme.space.xl, -theme.space.lg, -theme.space.sm),
                             Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
            break;
        case ShelfHeadingStyle::group: {
            // The extra leading of a tall line height is shared above and below the glyphs.
            const QFontMetricsF metrics(font);
            const double line = theme.type.label.lineSpacing(textScale);
            const double baseline =
                band.top() + int(theme.space.lg) + (line - metrics.height()) / 2 + metrics.ascent();
            painter.drawText(QPointF(band.left() + int(theme.space.lg), baseline), text);
            break;
        }
    }
    painter.restore();
}

double ShelfRowDelegate::emptyHintHeight(const VellisTheme& theme, double textScale) {
    return std::ceil(2 * theme.space.xl + 2 * theme.type.body.lineSpacing(textScale));
}

void ShelfRowDelegate::paintEmptyHint(QPainter& painter, const QRectF& band, const QString& text,
                                      const VellisTheme& theme, double textScale) {
    painter.save();
    painter.setRenderHint(QPainter::TextAntialiasing);
    QFont font = theme.type.body.font(textScale);
    font.setItalic(true);
    painter.setFont(font);
    painter.setPen(theme.colors.muted);
    painter.drawText(band.adjusted(theme.space.lg, 0, -theme.space.lg, 0), Qt::AlignCenter, text);
    painter.restore();
}

double ShelfRowDelegate::rowHeight(const QModelIndex& index, ShelfRowKind kind, double width,
                                   const VellisTheme& theme) const {
    const double scale = Theme::instance().textScale();
    switch (kind) {
        case ShelfRowKind::note: {
            const double cardWidth = isDraggable(index) ? width - handleWidth(theme) - theme.space.sm : width;
            const NoteCardContent card = cardOf(index, false);
            // The title wraps beside the pin and date, so all three decide the height.
            const QString shape = card.title + QChar(0) + card.dateText + (card.pinned ? u'p' : u'-');
            const QString key = index.data(KeyRole).toString();
            const auto cached = _noteHeights.constFind(key);
            if (cached != _noteHeights.constEnd() && cached->width == int(cardWidth) &&
                cached->shape == shape)
                return cached->height;
            const double height = NoteCardPainter::heightForWidth(card, cardWidth, theme, scale);
            _noteHeights.insert(key, {int(cardWidth), shape, height});
            return height;
        }
        case ShelfRowKind::entry:
            return std::ceil(2 * theme.space.md + qMax(kIconSize, theme.type.title.lineSpacing(scale)));
        case ShelfRowKind::spacer:
            return index.data(Qt::SizeHintRole).toSize().height();
        case ShelfRowKind::heading:
            return headingHeight(ShelfHeadingStyle::section, theme, scale);
        case ShelfRowKind::emptyHint:
            return emptyHintHeight(theme, scale);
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
    return {int(width), int(std::ceil(rowHeight(index, lookOf(index).kind, width, theme)))};
}

void ShelfRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const {
    const VellisTheme theme = Theme::of(option.widget);
    const double scale = Theme::instance().textScale();
    const QRectF rect(option.rect);
    const bool pressed = option.state.testFlag(QStyle::State_Sunken);
    const Look look = lookOf(index);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::TextAntialiasing);
    switch (look.kind) {
        case ShelfRowKind::note: {
            QRectF card = rect;
            if (isDraggable(index)) {
                card.setRight(rect.right() - handleWidth(theme) - theme.space.sm);
                paintHandle(*painter, handleRect(rect, theme), theme);
            }
            NoteCardPainter::paint(*painter, card,
                                   cardOf(index, option.state.testFlag(QStyle::State_Selected)), theme, scale,
                                   pressed);
            break;
        }
        case ShelfRowKind::entry:
            if (pressed) {
                painter->setPen(Qt::NoPen);
                painter->setBrush(theme.pressHighlight);
                painter->drawRoundedRect(
                    rect.adjusted(theme.space.sm, theme.space.xs / 2, -theme.space.sm, -theme.space.xs / 2),
                    theme.space.radius, theme.space.radius);
            }
            paintEntry(*painter, rect, index, look.icon, theme, scale);
            break;
        case ShelfRowKind::spacer:
            break;
        case ShelfRowKind::heading:
            paintHeading(*painter, rect, index.data(PrimaryTextRole).toString(), ShelfHeadingStyle::section,
                         theme, scale);
            break;
        case ShelfRowKind::emptyHint:
            paintEmptyHint(*painter, rect, index.data(PrimaryTextRole).toString(), theme, scale);
            break;
    }
    painter->restore();
}

void ShelfRowDelegate::paintEntry(QPainter& painter, const QRectF& rect, const QModelIndex& index,
                                  const QString& icon, const VellisTheme& theme, double scale) const {
    const QRectF inner = rect.adjusted(theme.space.lg, theme.space.md, -theme.space.lg, -theme.space.md);
    const double middle = inner.center().y();
    drawIcon(painter, icon, QRectF(inner.left(), middle - kIconSize / 2, kIconSize, kIconSize),
             theme.colors.ink);
    double right = inner.right();
    if (isDraggable(index)) {
        const QRectF handle = handleRect(rect, theme);
        paintHandle(painter, handle, theme);
        right = handle.left();
    } else {
        drawIcon(painter, VellisIcons::chevron(),
                 QRectF(right - kIconSize, middle - kIconSize / 2, kIconSize, kIconSize), theme.colors.muted);
        right -= kIconSize + theme.space.sm;
    }
    const QString count = index.data(TrailingTextRole).toString();
    if (!count.isEmpty()) {
        const QFont mono = theme.type.mono.font(scale);
        const double width = QFontMetricsF(mono).horizontalAdvance(count);
        painter.setFont(mono);
        painter.setPen(theme.colors.muted);
        painter.drawText(QRectF(right - width, inner.top(), width, inner.height()),
                         Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, count);
        right -= width + theme.space.md;
    }
    const double left = inner.left() + kIconSize + theme.space.md;
    const QFont font = theme.type.title.font(scale);
    painter.setFont(font);
    painter.setPen(theme.colors.ink);
    const QRectF label(left, inner.top(), qMax(0.0, right - left), inner.height());
    painter.drawText(label, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     QFontMetricsF(font).elidedText(index.data(PrimaryTextRole).toString(), Qt::ElideRight,
                                                    label.width()));
}

void ShelfRowDelegate::paintHandle(QPainter& painter, const QRectF& rect, const VellisTheme& theme) {
    const QPointF center = rect.center();
    drawIcon(painter, VellisIcons::reorder(),
             QRectF(center.x() - kHandleIconSize / 2, center.y() - kHandleIconSize / 2, kHandleIconSize,
                    kHandleIconSize),
             theme.colors.muted);
}

}  // namespace vellis
