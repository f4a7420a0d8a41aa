/*
 * Shows a heading as selectable text whose look and margins are worked out from its level and the
 * theme.
 */
#include "ui/widgets/note/HeadingBlock.h"

#include "ui/theme/Theme.h"
#include "ui/widgets/note/NoteBlockStyles.h"

namespace vellis {

HeadingBlock::HeadingBlock(const QString& text, int level, QWidget* parent)
    : SelectablePlainText(text, TextStyle(), QColor(), parent), _level(level) {
    connect(&Theme::instance(), &Theme::changed, this, &HeadingBlock::applyTheme);
    // The base was given an empty style and colour, so the real look has to be set here.
    applyTheme();
}

void HeadingBlock::applyTheme() {
    const HeadingLook look = headingLook(_level, Theme::of(this));
    setContentsMargins(0, int(look.spaceAbove), 0, int(noteblock::kHeadingSpaceBelow));
    setLook(look.style, look.color);
}

}  // namespace vellis
