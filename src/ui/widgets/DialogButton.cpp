#include "ui/widgets/DialogButton.h"

#include "ui/theme/Theme.h"

#include <QPainter>

namespace vellis {

namespace {

constexpr int kButtonHeight = 40;

}  // namespace

DialogButton::DialogButton(const QString& label, Kind kind, QWidget* parent)
    : QAbstractButton(parent), _kind(kind) {
    setText(label);
    setAccessibleName(label);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setAttribute(Qt::WA_Hover);  // repainted as the pointer enters and leaves, for the highlight
    _fill = Theme::of(parent).colors.accent;
    connect(&Theme::instance(), &Theme::changed, this, qOverload<>(&QWidget::update));
}

void DialogButton::setFill(const QColor& fill) {
    _fill = fill;
    update();
}

QSize DialogButton::sizeHint() const {
    const VellisTheme theme = Theme::of(this);
    const TextStyle& style = _kind == Kind::Filled ? theme.type.uiStrong : theme.type.ui;
    const QFontMetrics metrics(style.font(Theme::instance().textScale()));
    return {metrics.horizontalAdvance(text()) + int(2 * theme.space.lg), kButtonHeight};
}

void DialogButton::paintEvent(QPaintEvent*) {
    const VellisTheme theme = Theme::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(Qt::NoPen);
    if (_kind == Kind::Filled) {
        painter.setBrush(isDown() ? _fill.darker(110) : _fill);
        painter.drawRoundedRect(box, theme.space.radius, theme.space.radius);
        painter.setFont(theme.type.uiStrong.font(Theme::instance().textScale()));
        painter.setPen(theme.colors.surface);
    } else {
        if (underMouse() || isDown()) {
            painter.setBrush(theme.pressHighlight);
            painter.drawRoundedRect(box, theme.space.radius, theme.space.radius);
        }
        painter.setFont(theme.type.ui.font(Theme::instance().textScale()));
        painter.setPen(theme.colors.muted);
    }
    if (hasFocus()) {
        painter.save();
        painter.setPen(QPen(theme.colors.accent, 1.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(box.adjusted(1, 1, -1, -1), theme.space.radius, theme.space.radius);
        painter.restore();
    }
    painter.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, text());
}

}  // namespace vellis
