/*
 * Turns marked-up text into spans for the drop-cap widget and keeps them in step with the theme.
 * The widget holds the raw markup, style and colour, and a change to any of these or to the theme
 * ends in the same rebuild. That parses the markup again and hands a whole new paragraph to the
 * base class.
 */
#include "ui/widgets/dropcap/DropCapRich.h"

#include "core/text/InlineRuns.h"
#include "ui/theme/Theme.h"

namespace vellis {

QList<DropCapSpan> inlineDropCapSpans(const QString& text, const TextStyle& style, const QColor& color,
                                      const VellisTheme& theme, const std::shared_ptr<UrlOpener>& opener) {
    QList<DropCapSpan> spans;
    for (const StyledRun& run : parseInlineRuns(text)) {
        DropCapSpan span{
            run.text, inlineRunLook(run, style, color, theme.colors, theme.type.mono.family), {}};
        // The handler owns copies of the opener and the address, so it outlives the parsed run.
        if (run.link) span.onTap = [opener, address = *run.link] { openInlineLink(address, *opener); };
        spans.append(std::move(span));
    }
    return spans;
}

DropCapRich::DropCapRich(const QString& text, const TextStyle& style, const QColor& color,
                         std::shared_ptr<UrlOpener> opener, QWidget* parent)
    : DropCapText(DropCapParagraph::rich(style, color, {}), parent),
      _markup(text),
      _style(style),
      _color(color),
      _opener(std::move(opener)) {
    // Link and code colours come from the theme.
    connect(&Theme::instance(), &Theme::changed, this, [this] { rebuild(); });
    rebuild();
}

void DropCapRich::setText(const QString& text) {
    _markup = text;
    rebuild();
}

// The base version would keep the old spans, whose looks came from the former style and colour, so
// they are made anew here.
void DropCapRich::setLook(const TextStyle& style, const QColor& color) {
    _style = style;
    _color = color;
    rebuild();
}

void DropCapRich::rebuild() {
    setParagraph(DropCapParagraph::rich(
        _style, _color, inlineDropCapSpans(_markup, _style, _color, Theme::of(this), _opener)));
}

}  // namespace vellis
