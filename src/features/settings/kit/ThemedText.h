#pragma once

#include "ui/theme/VellisTheme.h"
#include "ui/widgets/PlainTextBlock.h"

#include <functional>

namespace vellis {

// The colours settings texts are drawn in, by role, so that they follow a theme change.
enum class TextTone { ink, muted, accent, destructive };

QColor toneColor(const VellisColors& colors, TextTone tone);

// Plain text in one of the theme's text styles and a colour role; it follows the theme and the
// text scale.
class ThemedText : public PlainTextBlock {
    Q_OBJECT
public:
    using StyleOf = TextStyle (*)(const VellisType&);

    ThemedText(const QString& text, StyleOf style, TextTone tone, QWidget* parent = nullptr);

    void setTone(TextTone tone);
    TextTone tone() const { return _tone; }

private:
    void restyle();

    StyleOf _styleOf;
    TextTone _tone;
};

// One line of plain text in a theme style and colour role, cut with an ellipsis when it is wider
// than its room.
class ElidedLine : public QWidget {
    Q_OBJECT
public:
    ElidedLine(const QString& text, ThemedText::StyleOf style, TextTone tone, QWidget* parent = nullptr);

    const QString& text() const { return _text; }
    // The text as drawn in the current width.
    QString shownText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont font() const;

    QString _text;
    ThemedText::StyleOf _styleOf;
    TextTone _tone;
};

// The text styles the settings pages use.
namespace settingsstyle {
inline TextStyle title(const VellisType& type) {
    return type.title;
}
inline TextStyle subtitle(const VellisType& type) {
    return type.bodySmall;
}
inline TextStyle label(const VellisType& type) {
    return type.label;
}
inline TextStyle mono(const VellisType& type) {
    return type.mono;
}
inline TextStyle body(const VellisType& type) {
    return type.body;
}
inline TextStyle ui(const VellisType& type) {
    return type.ui;
}
inline TextStyle uiStrong(const VellisType& type) {
    return type.uiStrong;
}
inline TextStyle display(const VellisType& type) {
    return type.display;
}
}  // namespace settingsstyle

}  // namespace vellis
