#include "ui/widgets/VellisSearchField.h"

#include "ui/theme/Theme.h"
#include "ui/theme/VellisIcon.h"
#include "ui/theme/VellisIcons.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace vellis {

namespace {

constexpr double kIconSize = 17;
constexpr double kFillAlpha = 0.6;
constexpr int kHeight = 44;

}  // namespace

VellisSearchField::VellisSearchField(const QString& hint, std::function<void()> onTap, QWidget* parent)
    : QWidget(parent), _hint(hint), _onTap(std::move(onTap)) {
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setAccessibleName(hint);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(&Theme::instance(), &Theme::changed, this, qOverload<>(&QWidget::update));
}

QSize VellisSearchField::sizeHint() const {
    return {240, kHeight};
}

void VellisSearchField::paintEvent(QPaintEvent*) {
    const VellisTheme theme = Theme::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(hasFocus() ? theme.colors.accent : theme.colors.hairline, 1));
    painter.setBrush(withAlpha(theme.colors.surface, kFillAlpha));
    painter.drawRoundedRect(box, theme.space.radius, theme.space.radius);
    const double left = theme.space.md + theme.space.xs;
    painter.drawImage(
        QPointF(left, (height() - kIconSize) / 2),
        renderVellisIcon(VellisIcons::search(), kIconSize, theme.colors.muted, devicePixelRatioF()));
    painter.setFont(theme.type.ui.font(Theme::instance().textScale()));
    painter.setPen(theme.colors.muted);
    const double textLeft = left + kIconSize + theme.space.sm + theme.space.xs;
    painter.drawText(QRectF(textLeft, 0, width() - textLeft - theme.space.md, height()),
                     Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, _hint);
}

void VellisSearchField::mousePressEvent(QMouseEvent* event) {
    event->accept();
}

void VellisSearchField::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->pos()) && _onTap) _onTap();
}

void VellisSearchField::keyPressEvent(QKeyEvent* event) {
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) &&
        _onTap) {
        _onTap();
        return;
    }
    QWidget::keyPressEvent(event);
}

}  // namespace vellis
