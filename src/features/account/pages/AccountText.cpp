#include "features/account/pages/AccountText.h"

#include "features/account/pages/AccountPageTexts.h"
#include "ui/theme/Theme.h"

namespace vellis {

AccountText::AccountText(const QString& text, StyleOf style, ColorOf color, QWidget* parent)
    : PlainTextBlock(text, style(Theme::of(parent)), color(Theme::of(parent)), parent),
      _style(std::move(style)),
      _color(std::move(color)) {
    connect(&Theme::instance(), &Theme::changed, this, &AccountText::applyTheme);
}

AccountText* AccountText::title(const QString& text, QWidget* parent) {
    return new AccountText(
        text, [](const VellisTheme& theme) { return theme.type.display; },
        [](const VellisTheme& theme) { return theme.colors.ink; }, parent);
}

AccountText* AccountText::intro(const QString& text, QWidget* parent) {
    return new AccountText(
        text, [](const VellisTheme& theme) { return theme.type.bodySmall; },
        [](const VellisTheme& theme) { return theme.colors.muted; }, parent);
}

AccountText* AccountText::errorLine(QWidget* parent) {
    auto* line = new AccountText(
        QString(), [](const VellisTheme& theme) { return theme.type.ui; },
        [](const VellisTheme&) { return accounttexts::errorColor; }, parent);
    line->setObjectName(QStringLiteral("account-error"));
    line->hide();
    return line;
}

void AccountText::setError(const std::optional<QString>& error) {
    setText(error.value_or(QString()));
    setVisible(error.has_value());
}

void AccountText::setColorOf(ColorOf color) {
    _color = std::move(color);
    applyTheme();
}

void AccountText::applyTheme() {
    const VellisTheme theme = Theme::of(this);
    setStyle(_style(theme));
    setColor(_color(theme));
}

}  // namespace vellis
