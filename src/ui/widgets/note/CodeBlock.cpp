/*
 * Builds a code box from child widgets and paints the frame behind them. The layout stacks the
 * optional label over a sideways scroller, and its outer margins match the space that boxRect()
 * leaves out. Highlighting waits for the first show, so a block that is never shown asks for none,
 * while a theme change restyles the views already there.
 */
#include "ui/widgets/note/CodeBlock.h"

#include "ui/theme/Theme.h"
#include "ui/widgets/CodeText.h"
#include "ui/widgets/PlainTextBlock.h"
#include "ui/widgets/note/CodeHighlightCache.h"
#include "ui/widgets/note/NoteBlockStyles.h"
#include "ui/widgets/note/SidewaysScrollArea.h"

#include <QPainter>
#include <QVBoxLayout>

#include <utility>

namespace vellis {

using namespace noteblock;

CodeBlock::CodeBlock(const QString& code, const QString& language, const QString& label, QWidget* parent)
    : QWidget(parent), _language(language) {
    const VellisTheme theme = Theme::of(this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, int(kCodeSpaceAbove), 0, int(kCodeSpaceBelow));
    column->setSpacing(0);
    if (!label.isEmpty()) {
        auto* labelRow = new QWidget(this);
        auto* labelPadding = new QVBoxLayout(labelRow);
        labelPadding->setContentsMargins(int(kCodeInset), int(kCodeLabelTop), int(kCodeInset), 0);
        _label = new PlainTextBlock(label, theme.type.mono, theme.colors.muted, labelRow);
        labelPadding->addWidget(_label);
        column->addWidget(labelRow);
    }
    auto* content = new QWidget;
    auto* padding = new QVBoxLayout(content);
    padding->setContentsMargins(int(kCodeInset), int(kCodeInset), int(kCodeInset), int(kCodeInset));
    // Holds the content at its size hint, so long lines keep their full width and can be scrolled
    // instead of being squeezed into the block.
    padding->setSizeConstraint(QLayout::SetFixedSize);
    _code = new CodeText(code, codeTextStyle(theme.type), theme.colors.ink, content);
    padding->addWidget(_code);
    _scroller = new SidewaysScrollArea(content, this);
    column->addWidget(_scroller);
    connect(&Theme::instance(), &Theme::changed, this, &CodeBlock::applyTheme);
}

void CodeBlock::applyTheme() {
    const VellisTheme theme = Theme::of(this);
    // Null when the block was made with an empty label.
    if (_label) {
        _label->setStyle(theme.type.mono);
        _label->setColor(theme.colors.muted);
    }
    _code->setLook(codeTextStyle(theme.type), theme.colors.ink);
    update();
}

void CodeBlock::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Show events can come many times; the flag lets only the first one ask for colours.
    if (std::exchange(_coloured, true)) return;
    CodeHighlightCache::shared().colour(_code, _language);
}

QRectF CodeBlock::boxRect() const {
    // For a block 100 high with 8 above and 8 below, the box is 84 high and starts at y 8.
    return QRectF(rect()).adjusted(0, kCodeSpaceAbove, 0, -kCodeSpaceBelow);
}

void CodeBlock::paintEvent(QPaintEvent*) {
    const VellisColors colors = Theme::of(this).colors;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(colors.hairline, 1));
    painter.setBrush(colors.surface);
    // A pen is centred on its path, so the path moves in by half its width of 1 to keep the whole
    // border inside the box.
    painter.drawRoundedRect(boxRect().adjusted(0.5, 0.5, -0.5, -0.5), kCodeRadius, kCodeRadius);
}

}  // namespace vellis
