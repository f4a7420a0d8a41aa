#include "features/notes/history/VersionTile.h"

#include "features/notes/history/StyleChip.h"
#include "ui/theme/Theme.h"
#include "ui/theme/VellisIcon.h"
#include "ui/theme/VellisIcons.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace vellis {

namespace {

constexpr double kChevronSize = 18;

// Texts on one line: the line breaks of a block read as blanks.
QString oneLine(QString text) {
    return text.replace(QLatin1Char('\n'), QLatin1Char(' '));
}

struct TileLayout {
    double pad;
    double rowHeight;
    double titleHeight;
    double previewHeight;
    double height;
};

TileLayout layoutFor(const VersionTileContent& content, const VellisTheme& theme, double scale) {
    TileLayout layout;
    layout.pad = theme.space.lg;
    layout.rowHeight =
        std::max(theme.type.ui.lineSpacing(scale), StyleChip::size(content.style, theme, scale).height());
    layout.titleHeight = content.title ? theme.type.body.lineSpacing(scale) : 0;
    layout.previewHeight = theme.type.bodySmall.lineSpacing(scale);
    layout.height =
        2 * layout.pad + layout.rowHeight + theme.space.xs + layout.titleHeight + layout.previewHeight;
    return layout;
}

}  // namespace

VersionTile::VersionTile(VersionTileContent content, QWidget* parent)
    : QAbstractButton(parent), _content(std::move(content)) {
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    setAccessibleName(_content.stamp);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(&Theme::instance(), &Theme::changed, this, [this] {
        updateGeometry();
        update();
    });
}

int VersionTile::heightForWidth(int) const {
    return int(std::ceil(layoutFor(_content, Theme::of(this), Theme::instance().textScale()).height));
}

QSize VersionTile::sizeHint() const {
    return {320, heightForWidth(320)};
}

void VersionTile::enterEvent(QEnterEvent* event) {
    _hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void VersionTile::leaveEvent(QEvent* event) {
    _hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void VersionTile::paintEvent(QPaintEvent*) {
    const VellisTheme theme = Theme::of(this);
    const double scale = Theme::instance().textScale();
    const TileLayout layout = layoutFor(_content, theme, scale);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);

    const QRectF card = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(theme.colors.hairline, 1));
    painter.setBrush(theme.colors.surface);
    painter.drawRoundedRect(card, theme.space.radius, theme.space.radius);
    if (_hovered || isDown()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(theme.pressHighlight);
        painter.drawRoundedRect(card, theme.space.radius, theme.space.radius);
    }

    const double left = layout.pad;
    const double right = width() - layout.pad - kChevronSize - theme.space.sm;
    const double textWidth = std::max(0.0, right - left);
    double y = layout.pad;

    const QFont stampFont = theme.type.ui.font(scale);
    painter.setFont(stampFont);
    painter.setPen(theme.colors.muted);
    const QFontMetricsF stampMetrics(stampFont);
    const QString stamp = stampMetrics.elidedText(_content.stamp, Qt::ElideRight, textWidth);
    painter.drawText(QRectF(left, y, textWidth, layout.rowHeight), Qt::AlignLeft | Qt::AlignVCenter, stamp);
    const QSizeF chip = StyleChip::size(_content.style, theme, scale);
    const double chipX = left + stampMetrics.horizontalAdvance(stamp) + theme.space.sm;
    if (chipX + chip.width() <= right)
        StyleChip::paint(painter, QPointF(chipX, y + (layout.rowHeight - chip.height()) / 2), _content.style,
                         theme, scale);
    y += layout.rowHeight + theme.space.xs;

    if (_content.title) {
        const QFont titleFont = theme.type.body.asItalic().font(scale);
        painter.setFont(titleFont);
        painter.setPen(theme.colors.ink);
        painter.drawText(
            QRectF(left, y, textWidth, layout.titleHeight), Qt::AlignLeft | Qt::AlignVCenter,
            QFontMetricsF(titleFont).elidedText(oneLine(*_content.title), Qt::ElideRight, textWidth));
        y += layout.titleHeight;
    }

    const QFont previewFont = theme.type.bodySmall.font(scale);
    painter.setFont(previewFont);
    painter.setPen(theme.colors.muted);
    painter.drawText(
        QRectF(left, y, textWidth, layout.previewHeight), Qt::AlignLeft | Qt::AlignVCenter,
        QFontMetricsF(previewFont).elidedText(oneLine(_content.preview), Qt::ElideRight, textWidth));

    const QRectF chevron(width() - layout.pad - kChevronSize, (height() - kChevronSize) / 2, kChevronSize,
                         kChevronSize);
    painter.drawImage(chevron, renderVellisIcon(VellisIcons::chevron(), kChevronSize, theme.colors.muted,
                                                devicePixelRatioF()));
}

}  // namespace vellis
