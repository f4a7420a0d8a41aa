/*
 * Builds the dialog surface as one column: title, body widgets, a small gap, then a row of
 * buttons. A caller adds bodies and actions first, and the overlay that takes the frame then asks
 * placement() for its rectangle. The title and messages hold the styles and colours they were
 * given, so applyTheme() hands them new ones on a theme change, while paintEvent() reads the theme
 * afresh.
 */
#include "ui/widgets/DialogFrame.h"

#include "ui/theme/Theme.h"
#include "ui/widgets/DialogButton.h"
#include "ui/widgets/PlainTextBlock.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace vellis {

namespace {

constexpr double kTitleSize = 20;
constexpr double kMessageSize = 15;
constexpr double kMessageLineHeight = 1.5;

TextStyle messageStyle(const VellisTheme& theme) {
    return theme.type.body.withSize(kMessageSize).withLineHeight(kMessageLineHeight);
}

}  // namespace

DialogFrame::DialogFrame(const QString& title, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("vellis-dialog"));
    setAttribute(Qt::WA_TranslucentBackground);
    const VellisTheme theme = Theme::of(parent);
    _column = new QVBoxLayout(this);
    const int pad = int(theme.space.xl);
    _column->setContentsMargins(pad, pad, pad, int(theme.space.lg + theme.space.xs));
    _column->setSpacing(int(theme.space.lg));
    _title = new PlainTextBlock(title, theme.type.title.withSize(kTitleSize), theme.colors.ink, this);
    _title->setObjectName(QStringLiteral("dialog-title"));
    _column->addWidget(_title);
    _actions = new QHBoxLayout();
    _actions->setSpacing(int(theme.space.sm));
    // The stretch comes first and takes the spare width, which pushes the buttons added after it
    // to the right, in call order.
    _actions->addStretch(1);
    _column->addSpacing(int(theme.space.xs));
    _column->addLayout(_actions);
    connect(&Theme::instance(), &Theme::changed, this, &DialogFrame::applyTheme);
}

// The column ends in the gap and the action row, so count() - 2 is the slot just above them. With
// only the title present count is 3 and the first body goes to index 1, the next to index 2, so
// bodies keep their call order.
void DialogFrame::addBody(QWidget* body) {
    _column->insertWidget(_column->count() - 2, body);
}

PlainTextBlock* DialogFrame::addMessage(const QString& message) {
    const VellisTheme theme = Theme::of(this);
    auto* text = new PlainTextBlock(message, messageStyle(theme), theme.colors.muted, this);
    text->setObjectName(QStringLiteral("dialog-message"));
    _messages.append(text);
    addBody(text);
    return text;
}

DialogButton* DialogFrame::addSecondaryAction(const QString& label) {
    auto* button = new DialogButton(label, DialogButton::Kind::Text, this);
    _actions->addWidget(button);
    return button;
}

DialogButton* DialogFrame::addPrimaryAction(const QString& label, const QColor& fill) {
    auto* button = new DialogButton(label, DialogButton::Kind::Filled, this);
    button->setFill(fill);
    _actions->addWidget(button);
    return button;
}

// The frame must have a layout, which supplies the height. With a cap of 440, a window 400 wide
// gives min(440, 336) = 336 at x = 32, one 1000 wide gives 440 at x = 280, and one narrower than
// 64 gives width 0.
QRect DialogFrame::placement(QSize window, QWidget* frame) {
    const auto* dialog = qobject_cast<DialogFrame*>(frame);
    const int cap = dialog ? dialog->maxWidth() : kMaxWidth;
    const int width = qMax(0, qMin(cap, window.width() - 2 * kSideMargin));
    const int height = qMin(window.height(), frame->layout()->totalHeightForWidth(width));
    return {(window.width() - width) / 2, (window.height() - height) / 2, width, height};
}

void DialogFrame::applyTheme() {
    const VellisTheme theme = Theme::of(this);
    _title->setStyle(theme.type.title.withSize(kTitleSize));
    _title->setColor(theme.colors.ink);
    for (auto* message : _messages) {
        message->setStyle(messageStyle(theme));
        message->setColor(theme.colors.muted);
    }
    update();
}

void DialogFrame::paintEvent(QPaintEvent*) {
    const VellisTheme theme = Theme::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(theme.colors.surface);
    painter.drawRoundedRect(rect(), theme.space.radiusLarge, theme.space.radiusLarge);
}

void DialogFrame::mousePressEvent(QMouseEvent* event) {
    event->accept();  // a click on the dialog itself is not a click on the barrier
}

}  // namespace vellis
