#include "features/notes/player/PlayerButtons.h"

#include "ui/theme/Theme.h"
#include "ui/theme/VellisIcon.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace vellis {

PlayerIconButton::PlayerIconButton(const QString& icon, int diameter, double iconSize, bool filled,
                                   QWidget* parent)
    : QAbstractButton(parent), _icon(icon), _diameter(diameter), _iconSize(iconSize), _filled(filled) {
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setFixedSize(diameter, diameter);
    connect(&Theme::instance(), &Theme::changed, this, qOverload<>(&QWidget::update));
}

void PlayerIconButton::setIconDocument(const QString& icon) {
    if (icon == _icon) return;
    _icon = icon;
    update();
}

void PlayerIconButton::paintEvent(QPaintEvent*) {
    const VellisTheme theme = Theme::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF disc = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    if (_filled) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(theme.colors.accent);
        painter.drawEllipse(disc);
    }
    if (isDown()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(theme.pressHighlight);
        painter.drawEllipse(disc);
    }
    const QColor iconColor = _filled ? theme.colors.paper : theme.colors.ink;
    const QImage image = renderVellisIcon(_icon, _iconSize, iconColor, devicePixelRatioF());
    const QPointF topLeft((width() - _iconSize) / 2, (height() - _iconSize) / 2);
    painter.drawImage(QRectF(topLeft, QSizeF(_iconSize, _iconSize)), image);
}

PlayerTextButton::PlayerTextButton(const QString& label, int height, QWidget* parent)
    : QAbstractButton(parent), _height(height) {
    setText(label);
    setAccessibleName(label);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    connect(&Theme::instance(), &Theme::changed, this, [this] {
        updateGeometry();
        update();
    });
}

void PlayerTextButton::setHighlighted(bool highlighted) {
    if (highlighted == _highlighted) return;
    _highlighted = highlighted;
    update();
}

QSize PlayerTextButton::sizeHint() const {
    const QFontMetricsF metrics(Theme::of(this).type.uiStrong.font(Theme::instance().textScale()));
    const int width = int(std::ceil(metrics.horizontalAdvance(text()))) + _height / 2 + _height / 2;
    return {qMax(width, _height), _height};
}

void PlayerTextButton::paintEvent(QPaintEvent*) {
    const VellisTheme theme = Theme::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF pill = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const double radius = pill.height() / 2;
    if (_highlighted) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(theme.colors.accentSoft);
        painter.drawRoundedRect(pill, radius, radius);
    }
    if (isDown()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(theme.pressHighlight);
        painter.drawRoundedRect(pill, radius, radius);
    }
    painter.setFont(theme.type.uiStrong.font(Theme::instance().textScale()));
    painter.setPen(_highlighted ? theme.colors.accent : theme.colors.muted);
    painter.drawText(rect(), Qt::AlignCenter, text());
}

PlayerTextLine::PlayerTextLine(Role role, QWidget* parent) : QWidget(parent), _role(role) {
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    connect(&Theme::instance(), &Theme::changed, this, [this] {
        updateGeometry();
        update();
    });
}

void PlayerTextLine::setText(const QString& text) {
    if (text == _text) return;
    _text = text;
    setAccessibleName(text);
    update();
}

QFont PlayerTextLine::font() const {
    const VellisType type = Theme::of(this).type;
    return (_role == Role::Title ? type.uiStrong : type.mono).font(Theme::instance().textScale());
}

QSize PlayerTextLine::sizeHint() const {
    const QFontMetricsF metrics(font());
    return {int(std::ceil(metrics.horizontalAdvance(_text))) + 1, int(std::ceil(metrics.height()))};
}

QSize PlayerTextLine::minimumSizeHint() const {
    return {0, sizeHint().height()};
}

void PlayerTextLine::paintEvent(QPaintEvent*) {
    const VellisTheme theme = Theme::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(font());
    painter.setPen(_role == Role::Title ? theme.colors.ink : theme.colors.muted);
    const QFontMetricsF metrics(font());
    // User text: drawn as characters, never read as markup.
    painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter,
                     metrics.elidedText(_text, Qt::ElideRight, width()));
}

}  // namespace vellis
