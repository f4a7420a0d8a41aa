#include "ui/widgets/ToastView.h"

#include "ui/theme/Theme.h"
#include "ui/widgets/PlainTextBlock.h"
#include "ui/widgets/SoftShadow.h"

#include <QHBoxLayout>
#include <QPainter>

namespace vellis {

namespace {

constexpr int kShadowMargin = 14;
constexpr double kAccentBarWidth = 2;

}  // namespace

ToastActionButton::ToastActionButton(const QString& label, QWidget* parent) : QAbstractButton(parent) {
    setText(label);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(label);
    // Its hover highlight needs a repaint on enter and leave, whatever the style.
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::NoFocus);
    connect(&Theme::instance(), &Theme::changed, this, qOverload<>(&QWidget::update));
}

QSize ToastActionButton::sizeHint() const {
    const VellisTheme theme = Theme::of(this);
    const QFontMetrics metrics(theme.type.uiStrong.font(Theme::instance().textScale()));
    return {metrics.horizontalAdvance(text()) + int(2 * theme.space.md),
            int(theme.space.xl + theme.space.sm)};
}

void ToastActionButton::paintEvent(QPaintEvent*) {
    const VellisTheme theme = Theme::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (underMouse()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(theme.pressHighlight);
        painter.drawRoundedRect(rect(), theme.space.sm, theme.space.sm);
    }
    painter.setFont(theme.type.uiStrong.font(Theme::instance().textScale()));
    painter.setPen(isEnabled() ? theme.toast.actionColor : theme.toast.disabledActionColor);
    painter.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, text());
}

ToastView::ToastView(const ToastRequest& request, QWidget* parent)
    : QWidget(parent), _message(request.message) {
    setObjectName(QStringLiteral("vellis-toast"));
    setAttribute(Qt::WA_TranslucentBackground);
    const VellisTheme theme = Theme::of(parent);

    auto* row = new QHBoxLayout(this);
    const int pad = kShadowMargin;
    // Room for the accent bar on the left; the trailing gap when there is no action.
    const int barRoom = int(theme.space.md + kAccentBarWidth + theme.space.md);
    row->setContentsMargins(pad + barRoom, pad + int(theme.space.md), pad + int(theme.space.sm),
                            pad + int(theme.space.md));
    row->setSpacing(int(theme.space.md));
    if (request.leading) {
        _leading = request.leading(this);
        if (_leading) row->addWidget(_leading, 0, Qt::AlignVCenter);
    }
    _text = new PlainTextBlock(request.message, theme.toast.contentStyle, theme.toast.contentColor, this);
    _text->setObjectName(QStringLiteral("toast-message"));
    row->addWidget(_text, 1, Qt::AlignVCenter);
    if (request.action) {
        _onAction = request.action->onTap;
        _actionButton = new ToastActionButton(request.action->label, this);
        _actionButton->setObjectName(QStringLiteral("toast-action"));
        row->addWidget(_actionButton, 0, Qt::AlignVCenter);
        connect(_actionButton, &QAbstractButton::clicked, this, [this] {
            if (_actionTaken) return;
            _actionTaken = true;
            if (_onAction) _onAction();
            emit actionTaken();
        });
    } else {
        row->addSpacing(int(theme.space.sm));
    }
    connect(&Theme::instance(), &Theme::changed, this, &ToastView::applyTheme);
}

int ToastView::shadowMargin() {
    return kShadowMargin;
}

int ToastView::surfaceHeightFor(int width) const {
    return layout()->totalHeightForWidth(width + 2 * kShadowMargin) - 2 * kShadowMargin;
}

void ToastView::setSurfaceGeometry(const QRect& surface) {
    setGeometry(surface.adjusted(-kShadowMargin, -kShadowMargin, kShadowMargin, kShadowMargin));
}

void ToastView::applyTheme() {
    const VellisTheme theme = Theme::of(this);
    _text->setStyle(theme.toast.contentStyle);
    _text->setColor(theme.toast.contentColor);
    update();
}

void ToastView::paintEvent(QPaintEvent*) {
    const VellisTheme theme = Theme::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF surface =
        QRectF(rect()).adjusted(kShadowMargin, kShadowMargin, -kShadowMargin, -kShadowMargin);
    const double radius = theme.toast.radius;
    // Elevation drawn as a soft shadow below the surface.
    paintSoftShadow(painter, surface, radius, withAlpha(Qt::black, 0.22), theme.toast.elevation * 2,
                    QPointF(0, theme.toast.elevation / 2));
    painter.setPen(Qt::NoPen);
    painter.setBrush(theme.toast.background);
    painter.drawRoundedRect(surface, radius, radius);
    // A one-pixel border drawn inside the shape.
    painter.setPen(QPen(theme.toast.borderColor, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(surface.adjusted(0.5, 0.5, -0.5, -0.5), radius - 0.5, radius - 0.5);
    // The accent bar, a little shorter than the toast.
    const QRectF bar(surface.left() + theme.space.md, surface.top() + theme.space.md, kAccentBarWidth,
                     surface.height() - 2 * theme.space.md);
    painter.setPen(Qt::NoPen);
    painter.setBrush(theme.colors.accent);
    painter.drawRoundedRect(bar, kAccentBarWidth / 2, kAccentBarWidth / 2);
}

}  // namespace vellis
