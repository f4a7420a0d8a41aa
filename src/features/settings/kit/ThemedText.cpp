#include "features/settings/kit/ThemedText.h"

#include "ui/theme/Theme.h"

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

}  // namespace vellis
