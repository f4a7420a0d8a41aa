/*
 * Draws a frameless line edit with a transparent ground, a wider cursor and a one-pixel underline.
 * The constructor applies the theme once and again whenever Theme reports a change, so font,
 * palette and margins are replaced together. The focus handlers only ask for a repaint; paintEvent
 * then picks the underline's colour from the focus state at that moment.
 */
#include "ui/widgets/NameField.h"

#include "ui/theme/Theme.h"

#include <QPainter>
#include <QProxyStyle>

#include <cmath>

namespace vellis {

namespace {

constexpr double kFieldTextSize = 17;
constexpr int kCursorWidth = 2;
constexpr double kHintAlpha = 0.6;

// Qt takes the cursor width of a line edit from its style, so this proxy answers that one metric
// and passes the others on to the base style.
class WideCursorStyle : public QProxyStyle {
public:
    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override {
        if (metric == PM_TextCursorWidth) return kCursorWidth;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
};

}  // namespace

NameField::NameField(const QString& hint, const QString& initial, QWidget* parent) : QLineEdit(parent) {
    setObjectName(QStringLiteral("name-field"));
    auto* style = new WideCursorStyle();
    // setStyle() does not take ownership; as a child of the field, the style is deleted with it.
    style->setParent(this);
    setStyle(style);
    setFrame(false);
    setPlaceholderText(hint);
    setText(initial);
    selectAll();  // an initial name is ready to be replaced or edited
    setAttribute(Qt::WA_MacShowFocusRect, false);
    applyTheme();
    connect(&Theme::instance(), &Theme::changed, this, &NameField::applyTheme);
}

void NameField::applyTheme() {
    const VellisTheme theme = Theme::of(this);
    setFont(theme.type.body.withSize(kFieldTextSize).font(Theme::instance().textScale()));
    QPalette palette = this->palette();
    palette.setColor(QPalette::Base, Qt::transparent);
    palette.setColor(QPalette::Text, theme.colors.ink);
    palette.setColor(QPalette::PlaceholderText, withAlpha(theme.colors.muted, kHintAlpha));
    palette.setColor(QPalette::Highlight, withAlpha(theme.colors.accent, 0.3));
    palette.setColor(QPalette::HighlightedText, theme.colors.ink);
    setPalette(palette);
    setTextMargins(0, int(theme.space.xs), 0, int(theme.space.sm));
    update();
}

QSize NameField::sizeHint() const {
    const VellisTheme theme = Theme::of(this);
    const double line = theme.type.body.withSize(kFieldTextSize).lineSpacing(Theme::instance().textScale());
    // Rounded up so that a fractional line is not cut: a line of 22.1 with margins of 4 and 8 asks
    // for 35.
    return {QLineEdit::sizeHint().width(), int(std::ceil(line + theme.space.xs + theme.space.sm))};
}

void NameField::paintEvent(QPaintEvent* event) {
    // The base class paints first, so the underline lies on top in the bottom pixel row.
    QLineEdit::paintEvent(event);
    const VellisTheme theme = Theme::of(this);
    QPainter painter(this);
    painter.fillRect(QRectF(0, height() - 1, width(), 1),
                     hasFocus() ? theme.colors.accent : theme.colors.hairline);
}

void NameField::focusInEvent(QFocusEvent* event) {
    QLineEdit::focusInEvent(event);
    update();
}

void NameField::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    update();
}

}  // namespace vellis
