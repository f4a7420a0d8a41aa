#include "ui/widgets/note/ParagraphBlock.h"

#include "ui/theme/Theme.h"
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

QWidget* makeDropCapParagraph(const QString& text, std::shared_ptr<UrlOpener> opener, QWidget* parent) {
    return new ParagraphBlock(text, std::move(opener), parent);
}

}  // namespace vellis
