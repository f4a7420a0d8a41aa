#include "ui/widgets/CodeTheme.h"

namespace vellis {

namespace {

// Syntax colours are the same in both brightnesses.
const QColor kStringColor(0x8F, 0xA7, 0x6B);
const QColor kNumberColor(0xCB, 0x7C, 0x4D);
const QColor kTypeColor(0xD8, 0xA2, 0x4A);
const QColor kTitleColor(0x6F, 0xA6, 0xB5);
const QColor kFunctionTitleColor(0xD8, 0xA2, 0x4A);

}  // namespace

CodeTheme::CodeTheme(const VellisColors& colors, const TextStyle& codeStyle, const QColor& codeColor)
    : _colors(colors), _style(codeStyle), _color(codeColor) {}

CodeLook CodeTheme::look(std::optional<CodeTone> tone) const {
    if (!tone) return {_style, _color};
    switch (*tone) {
        case CodeTone::Comment:
            return {_style.asItalic(), _colors.muted};
        case CodeTone::Keyword:
            return {_style, _colors.accent};
        case CodeTone::String:
            return {_style, kStringColor};
        case CodeTone::Number:
            return {_style, kNumberColor};
        case CodeTone::Type:
            return {_style, kTypeColor};
        case CodeTone::Title:
            return {_style, kTitleColor};
        case CodeTone::FunctionTitle:
            return {_style, kFunctionTitleColor};
    }
    return {_style, _color};
}

}  // namespace vellis
