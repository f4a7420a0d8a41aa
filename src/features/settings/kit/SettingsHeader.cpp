#include "features/settings/kit/SettingsHeader.h"

#include "features/settings/SettingsTexts.h"
#include "features/settings/kit/ThemedText.h"
#include "ui/theme/Theme.h"
#include "ui/theme/VellisIcon.h"
#include "ui/theme/VellisIcons.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace vellis {
namespace {

constexpr int kBackSize = 40;
constexpr int kBackIconSize = 22;

void paintHover(QPainter& painter, const QRectF& box, const VellisTheme& theme) {
    QPainterPath shape;
    shape.addRoundedRect(box, theme.space.radius, theme.space.radius);
    painter.fillPath(shape, theme.pressHighlight);
}

bool isHoverChange(const QEvent* event) {
    return event->type() == QEvent::HoverEnter || event->type() == QEvent::HoverLeave;
}

}  // namespace

SettingsBackButton::SettingsBackButton(QWidget* parent) : QAbstractButton(parent) {
    setObjectName(QStringLiteral("settings-back"));
    setToolTip(settingstexts::back);
    setAccessibleName(settingstexts::back);
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(&Theme::instance(), &Theme::changed, this, qOverload<>(&QWidget::update));
}

QSize SettingsBackButton::sizeHint() const {
    return {kBackSize, kBackSize};
}

bool SettingsBackButton::event(QEvent* event) {
    if (isHoverChange(event)) update();
    return QAbstractButton::event(event);
}

void SettingsBackButton::paintEvent(QPaintEvent*) {
    const VellisTheme theme = Theme::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (underMouse() || isDown()) paintHover(painter, QRectF(rect()), theme);
    const QImage icon =
        renderVellisIcon(VellisIcons::back(), kBackIconSize, theme.colors.ink, devicePixelRatioF());
    const QPointF corner = QRectF(rect()).center() - QPointF(kBackIconSize / 2.0, kBackIconSize / 2.0);
    painter.drawImage(QRectF(corner, QSizeF(kBackIconSize, kBackIconSize)), icon);
}

SettingsHeader::SettingsHeader(const QString& title, std::function<void()> onBack, QWidget* action,
                               QWidget* parent)
    : QWidget(parent),
      _back(new SettingsBackButton(this)),
      _title(new ThemedText(title, settingsstyle::display, TextTone::ink, this)) {
    const VellisSpacing& space = VellisSpacing::standard();
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(int(space.sm), int(space.md), int(space.lg), int(space.sm));
    layout->setSpacing(int(space.sm));
    layout->addWidget(_back, 0, Qt::AlignVCenter);
    layout->addWidget(_title, 1, Qt::AlignVCenter);
    if (action) {
        action->setParent(this);
        layout->addWidget(action, 0, Qt::AlignVCenter);
    }
    connect(_back, &QAbstractButton::clicked, this, [onBack = std::move(onBack)] {
        if (onBack) onBack();
    });
}

QString SettingsHeader::title() const {
    return _title->text();
}

SettingsTextButton::SettingsTextButton(const QString& text, std::function<void()> onTap, Size size,
                                       QWidget* parent)
    : QAbstractButton(parent), _size(size) {
    setText(text);
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(this, &QAbstractButton::clicked, this, [onTap = std::move(onTap)] {
        if (onTap) onTap();
    });
    connect(&Theme::instance(), &Theme::changed, this, [this] {
        updateGeometry();
        update();
    });
}

QFont SettingsTextButton::font() const {
    const VellisType styles = Theme::of(this).type;
    const TextStyle& style = _size == Size::regular ? styles.uiStrong : styles.label;
    return style.font(Theme::instance().textScale());
}

QSize SettingsTextButton::sizeHint() const {
    const QFontMetricsF metrics(font());
    const double padding =
        _size == Size::regular ? VellisSpacing::standard().md : VellisSpacing::standard().xs;
    return {static_cast<int>(std::ceil(metrics.horizontalAdvance(text()) + 2 * padding)),
            static_cast<int>(std::ceil(metrics.height() + padding))};
}

bool SettingsTextButton::event(QEvent* event) {
    if (isHoverChange(event)) update();
    return QAbstractButton::event(event);
}

void SettingsTextButton::paintEvent(QPaintEvent*) {
    const VellisTheme theme = Theme::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (isEnabled() && (underMouse() || isDown())) paintHover(painter, QRectF(rect()), theme);
    painter.setFont(font());
    painter.setPen(isEnabled() ? theme.colors.accent : theme.colors.muted);
    painter.drawText(rect(), Qt::AlignCenter, text());
}

}  // namespace vellis
