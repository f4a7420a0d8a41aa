#include "features/settings/kit/ThemedText.h"

#include "ui/theme/Theme.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace vellis {

QColor toneColor(const VellisColors& colors, TextTone tone) {
    switch (tone) {
        case TextTone::ink:
            return colors.ink;
        case TextTone::muted:
            return colors.muted;
        case TextTone::accent:
            return colors.accent;
        case TextTone::destructive:
            return VellisColors::destructive();
    }
    return colors.ink;
}

ThemedText::ThemedText(const QString& text, StyleOf style, TextTone tone, QWidget* parent)
    : PlainTextBlock(text, style(VellisType::standard()), QColor(), parent), _styleOf(style), _tone(tone) {
    restyle();
    connect(&Theme::instance(), &Theme::changed, this, &ThemedText::restyle);
}

void ThemedText::setTone(TextTone tone) {
    if (tone == _tone) return;
    _tone = tone;
    restyle();
}

void ThemedText::restyle() {
    const VellisTheme theme = Theme::of(this);
    setStyle(_styleOf(theme.type));
    setColor(toneColor(theme.colors, _tone));
}

ElidedLine::ElidedLine(const QString& text, ThemedText::StyleOf style, TextTone tone, QWidget* parent)
    : QWidget(parent), _text(text), _styleOf(style), _tone(tone) {
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    connect(&Theme::instance(), &Theme::changed, this, [this] {
        updateGeometry();
        update();
    });
}

QFont ElidedLine::font() const {
    return _styleOf(Theme::of(this).type).font(Theme::instance().textScale());
}

QString ElidedLine::shownText() const {
    return QFontMetricsF(font()).elidedText(_text, Qt::ElideRight, width());
}

QSize ElidedLine::sizeHint() const {
    const QFontMetricsF metrics(font());
    const TextStyle style = _styleOf(Theme::of(this).type);
    return {int(std::ceil(metrics.horizontalAdvance(_text))),
            int(std::ceil(style.lineSpacing(Theme::instance().textScale())))};
}

QSize ElidedLine::minimumSizeHint() const {
    return {0, sizeHint().height()};
}

void ElidedLine::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setFont(font());
    painter.setPen(toneColor(Theme::of(this).colors, _tone));
    painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, shownText());
}

}  // namespace vellis
