#include "ui/widgets/VellisListDelegate.h"

#include "ui/theme/Theme.h"
#include "ui/widgets/ListRoles.h"

#include <QPainter>

#include <cmath>

namespace vellis {

namespace {

const TextStyle& primaryStyle(const VellisTheme& theme) {
    return theme.type.uiStrong;
}
const TextStyle& secondaryStyle(const VellisTheme& theme) {
    return theme.type.ui;
}

void drawLine(QPainter* painter, const QRectF& box, const QString& text, const QFont& font,
              const QColor& color, Qt::Alignment alignment) {
    painter->setFont(font);
    painter->setPen(color);
    const QString shown = QFontMetricsF(font).elidedText(text, Qt::ElideRight, box.width());
    painter->drawText(box, alignment | Qt::AlignVCenter | Qt::TextSingleLine, shown);
}

}  // namespace

VellisListDelegate::VellisListDelegate(Lines lines, QObject* parent)
    : QStyledItemDelegate(parent), _lines(lines) {}

QSize VellisListDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    const VellisTheme theme = Theme::of(option.widget);
    const double scale = Theme::instance().textScale();
    double height = 2 * theme.space.md + primaryStyle(theme).lineSpacing(scale);
    if (_lines == Lines::two) height += theme.space.xs + secondaryStyle(theme).lineSpacing(scale);
    return {option.rect.width(), int(std::ceil(height))};
}

void VellisListDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const {
    const VellisTheme theme = Theme::of(option.widget);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRectF row(option.rect);
    if (option.state & QStyle::State_Selected)
        painter->fillRect(row, theme.colors.accentSoft);
    else if (option.state & QStyle::State_MouseOver)
        painter->fillRect(row, theme.pressHighlight);
    painter->fillRect(QRectF(row.left() + theme.space.lg, row.bottom(), row.width() - 2 * theme.space.lg, 1),
                      theme.colors.hairline);
    const QRectF content = row.adjusted(theme.space.lg, theme.space.md, -theme.space.lg, -theme.space.md);
    paintContent(painter, content, index, theme, Theme::instance().textScale());
    painter->restore();
}

void VellisListDelegate::paintContent(QPainter* painter, const QRectF& content, const QModelIndex& index,
                                      const VellisTheme& theme, double textScale) const {
    const TextStyle& primary = primaryStyle(theme);
    const TextStyle& secondary = secondaryStyle(theme);
    QRectF firstLine(content.left(), content.top(), content.width(), primary.lineSpacing(textScale));

    const QString trailing = index.data(TrailingTextRole).toString();
    if (!trailing.isEmpty()) {
        const QFont font = secondary.font(textScale);
        const double width = QFontMetricsF(font).horizontalAdvance(trailing);
        drawLine(painter, firstLine, trailing, font, theme.colors.muted, Qt::AlignRight);
        firstLine.setRight(firstLine.right() - width - theme.space.sm);
    }
    drawLine(painter, firstLine, index.data(PrimaryTextRole).toString(), primary.font(textScale),
             theme.colors.ink, Qt::AlignLeft);

    if (_lines == Lines::one) return;
    const QRectF secondLine(content.left(), firstLine.bottom() + theme.space.xs, content.width(),
                            secondary.lineSpacing(textScale));
    drawLine(painter, secondLine, index.data(SecondaryTextRole).toString(), secondary.font(textScale),
             theme.colors.muted, Qt::AlignLeft);
}

}  // namespace vellis
