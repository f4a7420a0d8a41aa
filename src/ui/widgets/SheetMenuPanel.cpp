/*
 * Lays out and paints the menu's rows and the raised surface behind them. Each entry measures
 * itself, the panel takes the widest within fixed limits as its surface width, and a click on an
 * entry is passed on as its index in the list. The panel widget is larger than its surface by
 * kShadowMargin on each side, so layout margins, painting and hit testing have to use the same
 * inset.
 */
#include "ui/widgets/SheetMenuPanel.h"

#include "ui/theme/Theme.h"
#include "ui/theme/VellisIcon.h"
#include "ui/widgets/SoftShadow.h"

#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

namespace vellis {

namespace {

constexpr int kEntryHeight = 44;
constexpr double kLeadingIconSize = 18;
constexpr double kTrailingIconSize = 16;
constexpr double kLabelSize = 15;
constexpr double kDotSize = 8;
constexpr double kDotGlowBlur = 8;
constexpr double kDotGlowAlpha = 0.5;
constexpr double kShadowAlpha = 0.28;
constexpr int kShadowMargin = 18;
constexpr int kMinWidth = 112;
constexpr int kMaxWidth = 280;

TextStyle labelStyle(const VellisTheme& theme) {
    return theme.type.title.withSize(kLabelSize);
}

}  // namespace

SheetMenuEntry::SheetMenuEntry(const SheetMenuItem& item, QWidget* parent)
    : QAbstractButton(parent), _item(item) {
    // Painting uses _item.label; the button's own text is set as well so that text() returns the
    // label.
    setText(item.label);
    setAccessibleName(item.label);
    setCheckable(false);
    setCursor(Qt::PointingHandCursor);
    // Makes Qt repaint the entry when the pointer enters or leaves, which the highlight in
    // paintEvent() relies on.
    setAttribute(Qt::WA_Hover);
}

// Adds up the same parts that paintEvent() places, so a change to one needs the same change in the
// other. With lg = 16 and md = 12, a label 100 wide with a leading icon needs 32 + 100 + 18 + 12 =
// 162.
QSize SheetMenuEntry::sizeHint() const {
    const VellisTheme theme = Theme::of(this);
    const QFontMetricsF metrics(labelStyle(theme).font(Theme::instance().textScale()));
    double width = 2 * theme.space.lg + metrics.horizontalAdvance(_item.label);
    if (_item.icon) width += kLeadingIconSize + theme.space.md;
    if (_item.trailingIcon)
        width += theme.space.md + kTrailingIconSize;
    else if (_item.selected)
        width += theme.space.md + kDotSize;
    return {int(std::ceil(width)), kEntryHeight};
}

void SheetMenuEntry::paintEvent(QPaintEvent*) {
    const VellisTheme theme = Theme::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (underMouse() || isDown()) painter.fillRect(rect(), theme.pressHighlight);

    const double dpr = devicePixelRatioF();
    // `left` and `right` close in on the space for the label as icons or the dot are drawn at
    // either end.
    double left = theme.space.lg;
    double right = width() - theme.space.lg;
    const double middle = height() / 2.0;
    if (_item.icon) {
        const QColor iconColor = _item.destructive ? VellisColors::destructive() : theme.colors.accent;
        painter.drawImage(QPointF(left, middle - kLeadingIconSize / 2),
                          renderVellisIcon(*_item.icon, kLeadingIconSize, iconColor, dpr));
        left += kLeadingIconSize + theme.space.md;
    }
    // A trailing icon takes the place of the selection dot, so a selected entry that has one shows
    // no dot.
    if (_item.trailingIcon) {
        right -= kTrailingIconSize;
        painter.drawImage(QPointF(right, middle - kTrailingIconSize / 2),
                          renderVellisIcon(*_item.trailingIcon, kTrailingIconSize, theme.colors.accent, dpr));
        right -= theme.space.md;
    } else if (_item.selected) {
        right -= kDotSize;
        const QRectF dot(right, middle - kDotSize / 2, kDotSize, kDotSize);
        // The glow goes first so that the solid dot covers its middle.
        paintSoftShadow(painter, dot, kDotSize / 2, withAlpha(theme.colors.accent, kDotGlowAlpha),
                        kDotGlowBlur);
        painter.setPen(Qt::NoPen);
        painter.setBrush(theme.colors.accent);
        painter.drawEllipse(dot);
        right -= theme.space.md;
    }
    const QFont font = labelStyle(theme).font(Theme::instance().textScale());
    painter.setFont(font);
    painter.setPen(_item.destructive ? VellisColors::destructive() : theme.colors.ink);
    // In a very narrow row the two edges can cross; the label box then has width 0 instead of a
    // negative one.
    const QRectF labelBox(left, 0, qMax(0.0, right - left), height());
    const QString shown = QFontMetricsF(font).elidedText(_item.label, Qt::ElideRight, labelBox.width());
    painter.drawText(labelBox, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, shown);
}

SheetMenuPanel::SheetMenuPanel(const QList<SheetMenuItem>& items, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("vellis-sheet-menu"));
    setAttribute(Qt::WA_TranslucentBackground);
    const VellisTheme theme = Theme::of(parent);
    auto* column = new QVBoxLayout(this);
    const int pad = kShadowMargin;
    // The entries are inset by the shadow room plus, at top and bottom, the surface's own padding;
    // surfaceSize() counts only the padding.
    column->setContentsMargins(pad, pad + int(theme.space.sm), pad, pad + int(theme.space.sm));
    column->setSpacing(0);
    for (int i = 0; i < items.size(); ++i) {
        auto* entry = new SheetMenuEntry(items[i], this);
        _entries.append(entry);
        column->addWidget(entry);
        // `i` is captured by value, so each entry keeps its own index, the one showSheetMenu()
        // uses to find the action.
        connect(entry, &QAbstractButton::clicked, this, [this, i] { emit chosen(i); });
    }
}

int SheetMenuPanel::shadowMargin() {
    return kShadowMargin;
}

QSize SheetMenuPanel::surfaceSize() const {
    const VellisTheme theme = Theme::of(this);
    int width = 0;
    for (auto* entry : _entries) width = qMax(width, entry->sizeHint().width());
    // Short labels still give a surface 112 wide; one that needs 350 gets 280, and the entry
    // elides its label.
    width = qBound(kMinWidth, width, kMaxWidth);
    // Three entries take 3 * 44 = 132 plus the padding above and below.
    return {width, int(_entries.size() * kEntryHeight + 2 * theme.space.sm)};
}

void SheetMenuPanel::paintEvent(QPaintEvent*) {
    const VellisTheme theme = Theme::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF surface =
        QRectF(rect()).adjusted(kShadowMargin, kShadowMargin, -kShadowMargin, -kShadowMargin);
    // The blur is derived from the margin (18 * 0.8 = 14.4), so it follows when the margin is
    // changed.
    paintSoftShadow(painter, surface, theme.space.radius, withAlpha(Qt::black, kShadowAlpha),
                    kShadowMargin * 0.8, QPointF(0, 4));
    painter.setPen(Qt::NoPen);
    painter.setBrush(theme.colors.surface);
    painter.drawRoundedRect(surface, theme.space.radius, theme.space.radius);
}

void SheetMenuPanel::mousePressEvent(QMouseEvent* event) {
    const QRect surface = rect().adjusted(kShadowMargin, kShadowMargin, -kShadowMargin, -kShadowMargin);
    if (surface.contains(event->pos()))
        event->accept();
    else
        event->ignore();  // the shadow counts as outside the menu
}

}  // namespace vellis
