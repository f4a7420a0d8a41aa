#pragma once

#include "ui/theme/VellisTheme.h"
#include "ui/widgets/PlainTextBlock.h"

#include <QString>

#include <functional>
#include <optional>

namespace vellis {

// A paragraph of an account page whose style and colour follow the theme.
class AccountText : public PlainTextBlock {
    Q_OBJECT
public:
    using StyleOf = std::function<TextStyle(const VellisTheme&)>;
    using ColorOf = std::function<QColor(const VellisTheme&)>;

    AccountText(const QString& text, StyleOf style, ColorOf color, QWidget* parent = nullptr);

    // The page's large title, its intro paragraph, and the error line.
    static AccountText* title(const QString& text, QWidget* parent = nullptr);
    static AccountText* intro(const QString& text, QWidget* parent = nullptr);
    static AccountText* errorLine(QWidget* parent = nullptr);

    // The error line's text; none hides it.
    void setError(const std::optional<QString>& error);

    void setColorOf(ColorOf color);

private:
    void applyTheme();

    StyleOf _style;
    ColorOf _color;
};

}  // namespace vellis
