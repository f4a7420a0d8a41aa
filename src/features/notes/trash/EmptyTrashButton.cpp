#include "features/notes/trash/EmptyTrashButton.h"

#include "features/notes/trash/TrashTexts.h"
#include "ui/theme/Theme.h"
#include "ui/theme/VellisColors.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace vellis {

EmptyTrashButton::EmptyTrashButton(QWidget* parent) : HighlightButton(parent) {
    setText(QString::fromUtf8(trashtexts::empty));
    setAccessibleName(text());
    setObjectName(QStringLiteral("empty-trash"));
}

QSize EmptyTrashButton::sizeHint() const {
    const VellisTheme theme = Theme::of(this);
    const double scale = Theme::instance().textScale();
    const QFont font = theme.type.uiStrong.font(scale);
    return {int(std::ceil(QFontMetricsF(font).horizontalAdvance(text()) + 2 * theme.space.md)),
            int(std::ceil(theme.type.uiStrong.lineSpacing(scale) + 2 * theme.space.sm))};
}

void EmptyTrashButton::paintEvent(QPaintEvent*) {
    const VellisTheme theme = Theme::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    paintHighlight(painter);
    painter.setFont(theme.type.uiStrong.font(Theme::instance().textScale()));
    painter.setPen(VellisColors::destructive());
    painter.drawText(QRectF(rect()), Qt::AlignCenter | Qt::TextSingleLine, text());
}

}  // namespace vellis
