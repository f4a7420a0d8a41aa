/*
 * Builds the placeholder views for loading, failure and emptiness. The two text views share
 * centredText(), which installs the layout and keeps the text block in step with the theme; they
 * differ in the message and in the text style they pass. text() reads back from the block, so no
 * second copy is kept.
 */
#include "ui/widgets/PageStates.h"

#include "ui/theme/Theme.h"
#include "ui/widgets/KitTexts.h"
#include "ui/widgets/PlainTextBlock.h"
#include "ui/widgets/Spinner.h"

#include <QVBoxLayout>

namespace vellis {

namespace {

constexpr int kSpinnerSize = 24;
constexpr double kSpinnerStroke = 2;

// Installs a new layout on `owner`, so `owner` must not have one yet. The equal stretches above
// and below the block centre it vertically.
PlainTextBlock* centredText(QWidget* owner, const QString& text,
                            std::function<TextStyle(const VellisTheme&)> style) {
    const VellisTheme theme = Theme::of(owner);
    auto* block = new PlainTextBlock(text, style(theme), theme.colors.muted, owner);
    block->setAlignment(Qt::AlignHCenter);
    auto* column = new QVBoxLayout(owner);
    const int pad = int(theme.space.xl);
    column->setContentsMargins(pad, pad, pad, pad);
    column->addStretch(1);
    // The style is passed as a function, not a value, so that it can be evaluated again for each
    // new theme.
    column->addWidget(block);
    column->addStretch(1);
    // With `block` as the context object, the connection ends when the block is destroyed and the
    // captured pointers are not used after that.
    QObject::connect(&Theme::instance(), &Theme::changed, block, [owner, block, style] {
        const VellisTheme current = Theme::of(owner);
        block->setStyle(style(current));
        block->setColor(current.colors.muted);
    });
    return block;
}

QString errorTextOf(const std::exception& error) {
    return QString::fromUtf8(error.what());
}

}  // namespace

LoadingView::LoadingView(QWidget* parent) : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->addWidget(new Spinner(kSpinnerSize, kSpinnerStroke, this), 0, Qt::AlignCenter);
}

ErrorView::ErrorView(const QString& errorText, QWidget* parent) : QWidget(parent) {
    _text = centredText(this, kittexts::somethingWentWrong + errorText,
                        [](const VellisTheme& theme) { return theme.type.ui; });
}

ErrorView::ErrorView(const std::exception& error, QWidget* parent) : ErrorView(errorTextOf(error), parent) {}

QString ErrorView::text() const {
    return _text->text();
}

EmptyView::EmptyView(const QString& message, QWidget* parent) : QWidget(parent) {
    _text = centredText(this, message, [](const VellisTheme& theme) { return theme.type.body.asItalic(); });
}

QString EmptyView::text() const {
    return _text->text();
}

}  // namespace vellis
