/*
 * Implements the account pages' hand-painted buttons: the main button, the text link and the
 * checkbox row. They read fonts and colours from the current theme whenever they measure or paint,
 * and a theme change triggers a repaint. Measuring and painting use the same type style and text
 * scale, which have to stay in step or labels no longer fit their widgets. The main button's
 * spinner is the one part that is a child widget, shown and hidden with the busy state.
 */
#include "features/account/pages/AccountButtons.h"

#include "ui/theme/Theme.h"
#include "ui/theme/VellisIcon.h"
#include "ui/theme/VellisIcons.h"
#include "ui/widgets/Spinner.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace vellis {
namespace {

constexpr int kMainButtonHeight = 48;
constexpr int kSpinnerDiameter = 22;
constexpr double kDisabledOpacity = 0.4;
constexpr int kLinkHeight = 36;
constexpr double kCheckBox = 20;
constexpr double kCheckGap = 12;
constexpr double kCheckRadius = 5;
constexpr double kRowPadding = 6;

// Asked for at every use instead of being stored, so a changed scale takes effect at the next
// measuring or painting.
double textScale() {
    return Theme::instance().textScale();
}

}  // namespace

AccountMainButton::AccountMainButton(const QString& label, QWidget* parent) : QAbstractButton(parent) {
    setText(label);
    setAccessibleName(label);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    _spinner = new Spinner(kSpinnerDiameter, 2.2, this);
    // Hidden explicitly, because a child widget would otherwise appear together with its parent.
    _spinner->hide();
    // QWidget::update has several overloads; qOverload<>() picks the one without arguments, as the
    // bare name would be ambiguous.
    connect(&Theme::instance(), &Theme::changed, this, qOverload<>(&QWidget::update));
}

void AccountMainButton::setDestructive(bool destructive) {
    _destructive = destructive;
    update();
}

// Changes the look alone: the label gives way to the spinner, but the button stays enabled and
// still emits clicks unless the caller disables it. Repeating the current state does nothing.
void AccountMainButton::setBusy(bool busy) {
    if (busy == _busy) return;
    _busy = busy;
    _spinner->setVisible(busy);
    update();
}

QSize AccountMainButton::sizeHint() const {
    const QFontMetricsF metrics(Theme::of(this).type.uiStrong.font(textScale()));
    // Rounds up so that a fractional width doesn't cut the label, then adds 24 on each side: a
    // label 100.2 wide gives 101 + 48 = 149.
    return {int(std::ceil(metrics.horizontalAdvance(text()))) + 48, kMainButtonHeight};
}

void AccountMainButton::resizeEvent(QResizeEvent* event) {
    QAbstractButton::resizeEvent(event);
    // The spinner is in no layout, so each resize centres it again: at 300 by 48 it goes to (139,
    // 13).
    _spinner->move((width() - kSpinnerDiameter) / 2, (height() - kSpinnerDiameter) / 2);
}

void AccountMainButton::paintEvent(QPaintEvent*) {
    const VellisTheme theme = Theme::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Applies to everything painted after it, so it has to come before the fill.
    if (!isEnabled()) painter.setOpacity(kDisabledOpacity);
    const QColor fill = _destructive ? VellisColors::destructive() : theme.colors.accent;
    painter.setPen(Qt::NoPen);
    painter.setBrush(isDown() ? fill.darker(110) : fill);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.drawRoundedRect(box, theme.space.radius, theme.space.radius);
    if (hasFocus()) {
        painter.setPen(QPen(theme.colors.paper, 1.5));
        painter.setBrush(Qt::NoBrush);
        // The ring lies 2 inside the fill and its radius is smaller by the same 2, which keeps the
        // corners concentric.
        painter.drawRoundedRect(box.adjusted(2, 2, -2, -2), theme.space.radius - 2, theme.space.radius - 2);
    }
    // The fill and the focus ring are already painted; just the label is left out, and the spinner
    // shows in its place.
    if (_busy) return;
    painter.setFont(theme.type.uiStrong.font(textScale()));
    painter.setPen(theme.colors.paper);
    painter.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, text());
}

AccountLink::AccountLink(const QString& label, Tone tone, QWidget* parent)
    : QAbstractButton(parent), _tone(tone) {
    setText(label);
    setCursor(Qt::PointingHandCursor);
    // A click doesn't take the focus, so the underline in paintEvent marks keyboard focus.
    setFocusPolicy(Qt::TabFocus);
    connect(&Theme::instance(), &Theme::changed, this, qOverload<>(&QWidget::update));
}

void AccountLink::setTone(Tone tone) {
    _tone = tone;
    update();
}

QSize AccountLink::sizeHint() const {
    const QFontMetricsF metrics(Theme::of(this).type.ui.font(textScale()));
    return {int(std::ceil(metrics.horizontalAdvance(text()))) + 16, kLinkHeight};
}

void AccountLink::paintEvent(QPaintEvent*) {
    const VellisTheme theme = Theme::of(this);
    QPainter painter(this);
    if (!isEnabled()) painter.setOpacity(kDisabledOpacity);
    painter.setFont(theme.type.ui.font(textScale()));
    painter.setPen(_tone == Tone::accent ? theme.colors.accent : theme.colors.muted);
    painter.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, text());
    if (hasFocus()) {
        painter.setPen(QPen(theme.colors.accent, 1));
        // The ends lie 8 in from each side, half of the 16 that sizeHint adds, so at the hinted
        // width the line is about as long as the label.
        painter.drawLine(QPointF(8, height() - 6.5), QPointF(width() - 8, height() - 6.5));
    }
}

AcknowledgementRow::AcknowledgementRow(const QString& statement, bool destructive, QWidget* parent)
    : QAbstractButton(parent), _destructive(destructive) {
    setText(statement);
    setAccessibleName(statement);
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // A new font or scale can change how the statement wraps, so the layout has to ask for the
    // height again before the repaint.
    connect(&Theme::instance(), &Theme::changed, this, [this] {
        updateGeometry();
        update();
    });
}

QColor AcknowledgementRow::toneColor() const {
    return _destructive ? VellisColors::destructive() : Theme::of(this).colors.ink;
}

// Both the height calculation and the painting go through this function, so the text is drawn in
// the very area that was measured. Text starts at 20 + 12 = 32, which leaves 288 of a width of
// 320. The minimum of 1 keeps the area valid in a row narrower than the box, and the height of 1e6
// puts no practical limit on wrapping.
QRectF AcknowledgementRow::textRect(double width) const {
    const QFontMetricsF metrics(Theme::of(this).type.ui.font(textScale()));
    const double left = kCheckBox + kCheckGap;
    const QRectF bounds = metrics.boundingRect(QRectF(left, kRowPadding, qMax(1.0, width - left), 1e6),
                                               Qt::TextWordWrap, text());
    return QRectF(left, kRowPadding, qMax(1.0, width - left), bounds.height());
}

int AcknowledgementRow::heightForWidth(int width) const {
    const double textHeight = textRect(width).height();
    return int(std::ceil(qMax(textHeight, kCheckBox) + 2 * kRowPadding));
}

QSize AcknowledgementRow::sizeHint() const {
    // 320 is just a preferred width; at another width the layout takes the height from
    // heightForWidth.
    return {320, heightForWidth(320)};
}

void AcknowledgementRow::paintEvent(QPaintEvent*) {
    const VellisTheme theme = Theme::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled()) painter.setOpacity(kDisabledOpacity);
    const QColor tone = toneColor();
    const QRectF statement = textRect(width());
    // A line height of 24 moves the box of 20 down by 2, to 8; a line lower than the box leaves it
    // at the padding.
    const QFontMetricsF metrics(theme.type.ui.font(textScale()));
    // The box sits on the statement's first line.
    const double boxTop = kRowPadding + qMax(0.0, (metrics.height() - kCheckBox) / 2);
    // Inset by half the 1.5 pen, so the outlined box measures 20 at its outer edge.
    const QRectF box(0.75, boxTop + 0.75, kCheckBox - 1.5, kCheckBox - 1.5);
    if (isChecked()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(tone);
        painter.drawRoundedRect(box, kCheckRadius, kCheckRadius);
        const double mark = kCheckBox - 4;
        // The icon is rendered for the screen's pixel ratio and drawn into a rectangle in logical
        // units, which keeps it sharp on dense displays.
        painter.drawImage(
            QRectF(box.center().x() - mark / 2, box.center().y() - mark / 2, mark, mark),
            renderVellisIcon(VellisIcons::check(), mark, theme.colors.paper, devicePixelRatioF()));
    } else {
        painter.setPen(QPen(hasFocus() ? theme.colors.accent : tone, 1.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(box, kCheckRadius, kCheckRadius);
    }
    painter.setFont(theme.type.ui.font(textScale()));
    painter.setPen(tone);
    painter.drawText(statement, Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, text());
}

}  // namespace vellis
