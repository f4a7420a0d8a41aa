/*
 * Shows a quote as italic text beside a bar that it paints itself. The join flags set the margins
 * once, in the constructor, and spaceBelow feeds both the bottom margin and the bar's length, so
 * the bar ends where the quote's own area ends.
 */
#include "ui/widgets/note/QuoteBlock.h"

#include "ui/theme/Theme.h"
#include "ui/widgets/note/NoteBlockStyles.h"

#include <QPainter>
#include <QVBoxLayout>

namespace vellis {

using namespace noteblock;

QuoteBlock::QuoteBlock(const QString& text, bool joinsPrevious, bool joinsNext,
                       std::shared_ptr<UrlOpener> opener, QWidget* parent)
    : QWidget(parent), _joinsNext(joinsNext) {
    const VellisTheme theme = Theme::of(this);
    _text = new InlineRich(text, theme.type.body.asItalic(), theme.colors.muted, std::move(opener), this);
    auto* column = new QVBoxLayout(this);
    const double innerTop = joinsPrevious ? kQuoteJoinInset : 0;
    const double innerBottom = joinsNext ? kQuoteJoinInset : 0;
    column->setContentsMargins(int(kQuoteBarWidth + kQuoteBarGap), int(innerTop), 0,
                               int(innerBottom + spaceBelow()));
    column->setSpacing(0);
    column->addWidget(_text);
    connect(&Theme::instance(), &Theme::changed, this, &QuoteBlock::applyTheme);
}

double QuoteBlock::spaceBelow() const {
    return _joinsNext ? 0 : kQuoteSpaceBelow;
}

void QuoteBlock::applyTheme() {
    const VellisTheme theme = Theme::of(this);
    _text->setLook(theme.type.body.asItalic(), theme.colors.muted);
    // setLook covers only the child text; the bar needs its own repaint.
    update();
}

// With a next quote joined, spaceBelow is 0 and the bar runs to the widget's bottom edge, where
// the next quote's bar begins; otherwise it stops short by kQuoteSpaceBelow.
QRectF QuoteBlock::barRect() const {
    return QRectF(0, 0, kQuoteBarWidth, height() - spaceBelow());
}

void QuoteBlock::paintEvent(QPaintEvent*) {
    QPainter(this).fillRect(barRect(), Theme::of(this).colors.accent);
}

}  // namespace vellis
