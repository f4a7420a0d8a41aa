#include "features/notes/shelf/ElidedTitle.h"

#include "ui/theme/Theme.h"

#include <QPainter>

#include <cmath>

namespace vellis {

ElidedTitle::ElidedTitle(QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    connect(&Theme::instance(), &Theme::changed, this, [this] {
        updateGeometry();
        update();
    });
}

void ElidedTitle::setText(const QString& text) {
    if (text == _text) return;
    _text = text;
    setAccessibleName(text);
    update();
}

QSize ElidedTitle::sizeHint() const {
    const VellisTheme theme = Theme::of(this);
    const QFont font = theme.type.title.font(Theme::instance().textScale());
    return {int(std::ceil(QFontMetricsF(font).horizontalAdvance(_text))),
            int(std::ceil(theme.type.title.lineSpacing(Theme::instance().textScale())))};
}

QSize ElidedTitle::minimumSizeHint() const {
    return {0, sizeHint().height()};
}

void ElidedTitle::paintEvent(QPaintEvent*) {
    const VellisTheme theme = Theme::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QFont font = theme.type.title.font(Theme::instance().textScale());
    painter.setFont(font);
    painter.setPen(theme.colors.ink);
    painter.drawText(QRectF(rect()), Qt::AlignCenter | Qt::TextSingleLine,
                     QFontMetricsF(font).elidedText(_text, Qt::ElideRight, width()));
}

}  // namespace vellis
