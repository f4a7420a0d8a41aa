/*
 * Lays out and paints one selectable option. The texts are child widgets, while the outline and
 * the round mark are painted by the row itself, in space the layout leaves free on the left. That
 * space and the mark's position both come from theme.space.md and the mark's diameter, so they
 * have to change together. The text blocks keep the style they are given and are restyled on a
 * theme change; painting reads the theme afresh each time.
 */
#include "features/account/MergeOptionRow.h"

#include "ui/theme/Theme.h"
#include "ui/widgets/PlainTextBlock.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace vellis {

namespace {

constexpr int kMarkDiameter = 18;
constexpr int kDotDiameter = 8;

}  // namespace

MergeOptionRow::MergeOptionRow(const QString& label, const QString& badge, const QString& description,
                               QWidget* parent)
    : QAbstractButton(parent) {
    setCheckable(true);
    // Makes checkable siblings under one parent exclude each other; once the row joins a
    // QButtonGroup, the group's own exclusivity applies instead.
    setAutoExclusive(true);
    setCursor(Qt::PointingHandCursor);
    // Not drawn by paintEvent, as the label block shows the same words; it gives the button its
    // text for assistive technology.
    setText(label);
    // Buttons keep one fixed height; this one grows with its wrapped description.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    const VellisTheme theme = Theme::of(parent);
    auto* row = new QHBoxLayout(this);
    const int pad = int(theme.space.md);
    row->setContentsMargins(pad, pad, pad, pad);
    // A box layout puts no spacing beside a spacer, so the gap after the mark is part of it.
    row->addSpacing(kMarkDiameter + int(theme.space.md));
    auto* column = new QVBoxLayout();
    column->setSpacing(int(theme.space.xs));
    auto* heading = new QHBoxLayout();
    heading->setSpacing(int(theme.space.sm));
    _label = new PlainTextBlock(label, theme.type.uiStrong, theme.colors.ink, this);
    heading->addWidget(_label);
    if (!badge.isEmpty()) {
        _badge = new PlainTextBlock(badge, theme.type.label, theme.colors.accent, this);
        _badge->setObjectName(QStringLiteral("merge-option-badge"));
        heading->addWidget(_badge, 0, Qt::AlignVCenter);
    }
    heading->addStretch(1);
    column->addLayout(heading);
    _description = new PlainTextBlock(description, theme.type.bodySmall, theme.colors.muted, this);
    column->addWidget(_description);
    row->addLayout(column, 1);
    // Runs once all text blocks exist, the badge included. Mouse events then pass through them to
    // the row, so a click on the words selects it too.
    for (QWidget* text : findChildren<PlainTextBlock*>())
        text->setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(&Theme::instance(), &Theme::changed, this, &MergeOptionRow::applyTheme);
}

void MergeOptionRow::applyTheme() {
    const VellisTheme theme = Theme::of(this);
    _label->setStyle(theme.type.uiStrong);
    _label->setColor(theme.colors.ink);
    // Stays null for a row built with an empty badge text.
    if (_badge) {
        _badge->setStyle(theme.type.label);
        _badge->setColor(theme.colors.accent);
    }
    _description->setStyle(theme.type.bodySmall);
    _description->setColor(theme.colors.muted);
    update();
}

void MergeOptionRow::paintEvent(QPaintEvent*) {
    const VellisTheme theme = Theme::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half a pixel inwards puts the one-pixel pen on pixel centres: a row 100 wide gets an outline
    // from 0.5 to 99.5, whose stroke fills the outermost pixels without being clipped.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(isChecked() ? theme.colors.accent : theme.colors.hairline, 1));
    painter.setBrush(isChecked() ? theme.colors.accentSoft : Qt::transparent);
    painter.drawRoundedRect(box, theme.space.radius, theme.space.radius);

    const double pad = theme.space.md;
    const QRectF mark(pad, pad + 1, kMarkDiameter, kMarkDiameter);
    painter.setPen(QPen(isChecked() ? theme.colors.accent : theme.colors.muted, 1.5));
    painter.setBrush(Qt::NoBrush);
    // The inset is half the 1.5 pen, so the ring's outer edge keeps the full diameter of 18.
    painter.drawEllipse(mark.adjusted(0.75, 0.75, -0.75, -0.75));
    if (isChecked()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(theme.colors.accent);
        // (18 - 8) / 2 = 5 on each side leaves a centred dot 8 wide.
        const double inset = (kMarkDiameter - kDotDiameter) / 2.0;
        painter.drawEllipse(mark.adjusted(inset, inset, -inset, -inset));
    }
}

}  // namespace vellis
