#include "features/notes/reading/HeaderButton.h"

#include "ui/theme/Theme.h"
#include "ui/theme/VellisIcon.h"

#include <QPainter>

#include <cmath>

namespace vellis {

namespace {

constexpr double kIconSize = 18;

}  // namespace

HeaderButton::HeaderButton(const QString& icon, const QString& label, QWidget* parent)
    : HighlightButton(parent), _icon(icon) {
    setText(label);
    setAccessibleName(label);
}

QSize HeaderButton::sizeHint() const {
    const VellisTheme theme = Theme::of(this);
    const QFont font = theme.type.uiStrong.font(Theme::instance().textScale());
    double width = 2 * theme.space.sm;
    if (!_icon.isEmpty()) width += kIconSize;
    if (!text().isEmpty()) width += QFontMetricsF(font).horizontalAdvance(text());
    if (!_icon.isEmpty() && !text().isEmpty()) width += theme.space.xs + theme.space.xs / 2;
    const double height =
        std::max(kIconSize, theme.type.uiStrong.lineSpacing(Theme::instance().textScale())) +
        2 * theme.space.sm;
    return {int(std::ceil(width)), int(std::ceil(height))};
}

void HeaderButton::paintEvent(QPaintEvent*) {
    const VellisTheme theme = Theme::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    paintHighlight(painter);
    const QColor color = text().isEmpty() ? theme.colors.muted : theme.colors.accent;
    double x = theme.space.sm;
    if (!_icon.isEmpty()) {
        const QImage icon = renderVellisIcon(_icon, kIconSize, color, devicePixelRatioF());
        painter.drawImage(QRectF(x, (height() - kIconSize) / 2, kIconSize, kIconSize), icon);
        x += kIconSize + theme.space.xs + theme.space.xs / 2;
    }
    if (text().isEmpty()) return;
    painter.setFont(theme.type.uiStrong.font(Theme::instance().textScale()));
    painter.setPen(color);
    painter.drawText(QRectF(x, 0, width() - x, height()),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text());
}

}  // namespace vellis
