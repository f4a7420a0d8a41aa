/*
 * Builds the two paragraph widgets of a note, plain and with a drop cap. Each wraps a single text
 * view in a layout whose bottom margin is the space to the next block, so the column around them
 * needs no spacing. Both read the theme when built and again on Theme::changed, where applyTheme
 * hands the new style and ink colour to the existing text view.
 */
#include "ui/widgets/note/ParagraphBlock.h"

#include "core/text/InlineRuns.h"
#include "ui/theme/Theme.h"
#include "ui/widgets/dropcap/DropCapRich.h"
#include "ui/widgets/note/NoteBlockStyles.h"

#include <QVBoxLayout>

namespace vellis {

ParagraphBlock::ParagraphBlock(const QString& text, std::shared_ptr<UrlOpener> opener, QWidget* parent)
    : QWidget(parent) {
    const VellisTheme theme = Theme::of(this);
    _text = new InlineRich(text, theme.type.body, theme.colors.ink, std::move(opener), this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, int(noteblock::kParagraphSpaceBelow));
    column->setSpacing(0);
    column->addWidget(_text);
    connect(&Theme::instance(), &Theme::changed, this, &ParagraphBlock::applyTheme);
}

void ParagraphBlock::applyTheme() {
    const VellisTheme theme = Theme::of(this);
    _text->setLook(theme.type.body, theme.colors.ink);
}

DropCapBlock::DropCapBlock(const QString& text, std::shared_ptr<UrlOpener> opener, QWidget* parent)
    : QWidget(parent) {
    const VellisTheme theme = Theme::of(this);
    // DropCapRich is used only where there is markup to keep; the plain view has no links to open
    // and takes no opener.
    if (hasInlineMarkup(text))
        _text = new DropCapRich(text, theme.type.body, theme.colors.ink, std::move(opener), this);
    else
        _text = new DropCapText(text, theme.type.body, theme.colors.ink, this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, int(noteblock::kParagraphSpaceBelow));
    column->setSpacing(0);
    column->addWidget(_text);
    connect(&Theme::instance(), &Theme::changed, this, &DropCapBlock::applyTheme);
}

void DropCapBlock::applyTheme() {
    const VellisTheme theme = Theme::of(this);
    _text->setLook(theme.type.body, theme.colors.ink);
}

QWidget* makeDropCapParagraph(const QString& text, std::shared_ptr<UrlOpener> opener, QWidget* parent) {
    return new DropCapBlock(text, std::move(opener), parent);
}

}  // namespace vellis
