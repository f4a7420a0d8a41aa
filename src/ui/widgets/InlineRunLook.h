#pragma once

#include "core/text/InlineRuns.h"
#include "ui/theme/TextStyle.h"
#include "ui/theme/VellisColors.h"

#include <QColor>
#include <QTextCharFormat>

namespace vellis {

// How one styled run is drawn: the paragraph's style and colour with the run's marks applied.
struct RunLook {
    TextStyle style;
    QColor color;
    QColor background;  // invalid: none
    bool underline = false;
    QColor underlineColor;

    bool operator==(const RunLook&) const = default;
};

// Links in `accent`, underlined in `accent` at 60 %; inline code in the family of `mono` at 0.88
// of the size, in `ink` on `accentSoft`; bold at weight 700; italic.
RunLook inlineRunLook(const StyledRun& run, const TextStyle& base, const QColor& baseColor,
                      const VellisColors& colors, const QString& monoFamily);

QTextCharFormat charFormat(const RunLook& look, double textScale);

}  // namespace vellis
