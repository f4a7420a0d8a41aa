/*
 * Paints a short gradient bar in the middle of the width it is given. The size hint and the fixed
 * height policy reserve the bar and the space around it, and barRect() places the bar inside that
 * room. A theme change needs only a repaint, as the sizes do not depend on the theme.
 */
#include "ui/widgets/note/DividerBlock.h"

#include "ui/theme/Theme.h"
#include "ui/widgets/note/NoteBlockStyles.h"

#include <QLinearGradient>
#include <QPainter>

#include <cmath>

namespace vellis {

using namespace noteblock;

DividerBlock::DividerBlock(QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    connect(&Theme::instance(), &Theme::changed, this, qOverload<>(&QWidget::update));
}

QSize DividerBlock::sizeHint() const {
    return {int(kDividerWidth), int(std::ceil(kDividerSpace * 2 + kDividerHeight))};
}

QRectF DividerBlock::barRect() const {
    // A bar of 120 in a width of 600 starts at x 240. In a widget narrower than the bar the start
    // is negative and both ends are cut alike.
    return QRectF((width() - kDividerWidth) / 2, kDividerSpace, kDividerWidth, kDividerHeight);
}

void DividerBlock::paintEvent(QPaintEvent*) {
    const QColor accent = Theme::of(this).colors.accent;
    const QRectF bar = barRect();
    QLinearGradient gradient(bar.topLeft(), bar.topRight());
    gradient.setColorAt(0, withAlpha(accent, 0));
    gradient.setColorAt(0.5, withAlpha(accent, kDividerPeakOpacity));
    gradient.setColorAt(1, withAlpha(accent, 0));
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(gradient);
    painter.drawRoundedRect(bar, kDividerHeight / 2, kDividerHeight / 2);
}

}  // namespace vellis
