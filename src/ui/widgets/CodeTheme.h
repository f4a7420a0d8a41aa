#pragma once

#include "core/text/CodeHighlighting.h"
#include "ui/theme/TextStyle.h"
#include "ui/theme/VellisColors.h"

#include <QColor>

#include <optional>

namespace vellis {

// How code in one tone is drawn.
struct CodeLook {
    TextStyle style;
    QColor color;

    bool operator==(const CodeLook&) const = default;
};

// The code colour table: every tone is the code style in another colour; comments are also italic.
class CodeTheme {
public:
    CodeTheme(const VellisColors& colors, const TextStyle& codeStyle, const QColor& codeColor);

    // The look of a tone; no tone is the code style itself.
    CodeLook look(std::optional<CodeTone> tone) const;

private:
    VellisColors _colors;
    TextStyle _style;
    QColor _color;
};

}  // namespace vellis
