/*
 * Draws a card with a header and a list of points that folds and unfolds under it. The header is
 * painted directly, while the points are child widgets in _body, which sits inside _clip. A click
 * on the header runs toggle, which animates _reveal towards 0 or 1; each step places the body and
 * asks the surrounding layout to measure the card again. placeBody and heightForWidth must use the
 * same spacing, or the bottom padding would change during the animation.
 */
#include "ui/widgets/note/SummaryCard.h"

#include "ui/theme/Theme.h"
#include "ui/theme/VellisIcon.h"
#include "ui/theme/VellisIcons.h"
#include "ui/widgets/PlainTextBlock.h"
#include "ui/widgets/note/NoteTexts.h"
#include "ui/widgets/note/SelectablePlainText.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <cmath>
#include <utility>

namespace vellis {

namespace {

constexpr double kChevronSize = 16;

// Ease-out: fast at first, settling at the end.
QEasingCurve easeOut() {
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(0, 0), QPointF(0.58, 1), QPointF(1, 1));
    return curve;
}

}  // namespace

SummaryCard::SummaryCard(const QStringList& points, QWidget* parent)
    : QWidget(parent),
      _clip(new QWidget(this)),
      _body(new QWidget(_clip)),
      _rows(new QVBoxLayout(_body)),
      _animation(new QVariantAnimation(this)) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    _rows->setContentsMargins(0, 0, 0, 0);
    _rows->setSpacing(int(Theme::of(this).space.sm));
    _animation->setDuration(Theme::of(this).motion.durationMs);
    _animation->setEasingCurve(easeOut());
    connect(_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        _reveal = value.toDouble();
        placeBody();
        updateGeometry();
        update();
    });
    connect(&Theme::instance(), &Theme::changed, this, &SummaryCard::applyTheme);
    setPoints(points);
}

// _reveal and _expanded stay untouched, so an open card stays open with its new points.
void SummaryCard::setPoints(const QStringList& points) {
    _points = points;
    rebuildRows();
}

void SummaryCard::rebuildRows() {
    // Rows are deleted at once, not later, so findChildren never meets an old row; a row's own
    // event handler must therefore not lead here.
    while (QLayoutItem* item = _rows->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const VellisTheme theme = Theme::of(this);
    for (const QString& point : std::as_const(_points)) {
        auto* row = new QWidget(_body);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(int(theme.space.sm));
        auto* marker =
            new PlainTextBlock(notetexts::kSummaryMarker, theme.type.bodySmall, theme.colors.accent, row);
        // The fixed marker and the stretch of 1 on the text give the text the rest of the row;
        // AlignTop keeps the marker beside the first line when a point wraps.
        marker->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
        line->addWidget(marker, 0, Qt::AlignTop);
        // Points take part in a selection around the card.
        auto* text = new SelectablePlainText(point, theme.type.bodySmall, theme.colors.ink, row);
        line->addWidget(text, 1);
        _rows->addWidget(row);
    }
    placeBody();
    updateGeometry();
    update();
}

void SummaryCard::applyTheme() {
    const VellisTheme theme = Theme::of(this);
    for (PlainTextBlock* text : _body->findChildren<PlainTextBlock*>()) {
        text->setStyle(theme.type.bodySmall);
        text->setColor(text->objectName() == QLatin1String("marker") ? theme.colors.accent
                                                                     : theme.colors.ink);
    }
    updateGeometry();
    update();
}

QStringList SummaryCard::shownPoints() const {
    QStringList shown;
    for (SelectablePlainText* text : _body->findChildren<SelectablePlainText*>()) shown << text->text();
    return shown;
}

double SummaryCard::headerHeight() const {
    const VellisTheme theme = Theme::of(this);
    return qMax(theme.type.label.lineSpacing(Theme::instance().textScale()), kChevronSize);
}

int SummaryCard::bodyHeightFor(int cardWidth) const {
    const VellisSpacing& space = Theme::of(this).space;
    // Held at 1 or more, since a card not yet laid out can be narrower than its padding: 20 wide
    // with an lg of 16 would give -12.
    const int inner = qMax(1, cardWidth - int(2 * space.lg));
    return _rows->hasHeightForWidth() ? _rows->totalHeightForWidth(inner) : _rows->sizeHint().height();
}

// The clickable area is larger than the painted header: with an lg of 16 and a header of 20 it is
// the full width and 16 + 20 + 8 = 44 high.
QRect SummaryCard::headerRect() const {
    const double pad = Theme::of(this).space.lg;
    return QRect(0, 0, width(), int(std::ceil(pad + headerHeight() + pad / 2)));
}

int SummaryCard::heightForWidth(int width) const {
    const VellisSpacing& space = Theme::of(this).space;
    // The gap above the points counts as revealed height, so at _reveal 0 only header and padding
    // are left, as in minimumSizeHint.
    const double open = space.sm + bodyHeightFor(width);
    return int(std::ceil(space.lg + headerHeight() + _reveal * open + space.lg));
}

QSize SummaryCard::sizeHint() const {
    const int width = 480;
    return {width, heightForWidth(width)};
}

QSize SummaryCard::minimumSizeHint() const {
    const VellisSpacing& space = Theme::of(this).space;
    return {0, int(std::ceil(2 * space.lg + headerHeight()))};
}

void SummaryCard::placeBody() {
    const VellisSpacing& space = Theme::of(this).space;
    const int inner = qMax(1, width() - int(2 * space.lg));
    const int full = bodyHeightFor(width());
    const int top = int(std::round(space.lg + headerHeight() + space.sm));
    // The body keeps its full height; the clip around it shows the revealed part from the top.
    const int shown = int(std::round(_reveal * (space.sm + full) - space.sm));
    _clip->setGeometry(int(space.lg), top, inner, qMax(0, shown));
    _body->setGeometry(0, 0, inner, full);
    _clip->setVisible(shown > 0);
}

void SummaryCard::resizeEvent(QResizeEvent* event) {
    placeBody();
    QWidget::resizeEvent(event);
}

void SummaryCard::toggle() {
    _expanded = !_expanded;
    _animation->stop();
    // Starting from the current _reveal lets a click halfway turn back without a jump: a card at
    // 0.4 while opening runs from 0.4 to 0.
    _animation->setStartValue(_reveal);
    _animation->setEndValue(_expanded ? 1.0 : 0.0);
    _animation->start();
    update();
}

void SummaryCard::mousePressEvent(QMouseEvent* event) {
    _headerPressed = event->button() == Qt::LeftButton && headerRect().contains(event->position().toPoint());
    if (_headerPressed)
        event->accept();
    else
        QWidget::mousePressEvent(event);
}

void SummaryCard::mouseReleaseEvent(QMouseEvent* event) {
    // The flag is cleared on each release, whatever follows. A press dragged off the header ends
    // without a toggle.
    const bool pressed = std::exchange(_headerPressed, false);
    if (!pressed || event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    event->accept();
    if (headerRect().contains(event->position().toPoint())) toggle();
}

void SummaryCard::paintEvent(QPaintEvent*) {
    const VellisTheme theme = Theme::of(this);
    const double scale = Theme::instance().textScale();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(theme.colors.hairline, 1));
    painter.setBrush(theme.colors.surface);
    const double radius = theme.space.radius;
    // Half a pixel inwards puts the outline, 1 wide, fully inside the widget; on the edge itself
    // half of it would be cut off.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);

    const double pad = theme.space.lg;
    const QRectF header(pad, pad, width() - 2 * pad, headerHeight());
    painter.setFont(theme.type.label.font(scale));
    painter.setPen(theme.colors.muted);
    painter.drawText(header, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     notetexts::kSummaryHeader);
    // Follows _expanded, not _reveal, so the chevron turns at the click and not when the animation
    // ends.
    const QString& chevron = _expanded ? VellisIcons::chevronUp() : VellisIcons::chevronDown();
    const QImage icon = renderVellisIcon(chevron, kChevronSize, theme.colors.muted, devicePixelRatioF());
    painter.drawImage(QRectF(header.right() - kChevronSize, header.center().y() - kChevronSize / 2,
                             kChevronSize, kChevronSize),
                      icon);
}

}  // namespace vellis
