#include "features/notes/manual/ManualEditBar.h"

#include "features/notes/manual/ManualTexts.h"
#include "ui/theme/Theme.h"
#include "ui/theme/VellisIcon.h"
#include "ui/theme/VellisIcons.h"
#include "ui/widgets/SoftShadow.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QPainter>

#include <cmath>

namespace vellis {

namespace {

constexpr double kIconSize = 18;

QColor withShadowAlpha(const VellisTheme& theme) {
    QColor shadow = theme.colors.ink;
    shadow.setAlphaF(0.12);
    return shadow;
}

enum class Tone { muted, plain, accent };

// One action of the bar: text in its tone, with an optional icon before it.
class BarAction : public QAbstractButton {
public:
    BarAction(const QString& text, Tone tone, QString icon, QWidget* parent)
        : QAbstractButton(parent), _tone(tone), _icon(std::move(icon)) {
        setText(text);
        setAccessibleName(text);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::NoFocus);
    }

    QSize sizeHint() const override {
        const VellisTheme theme = Theme::of(this);
        const QFontMetricsF metrics(font(theme));
        double width = metrics.horizontalAdvance(text()) + 2 * theme.space.md;
        if (!_icon.isEmpty()) width += kIconSize + theme.space.xs;
        return {int(std::ceil(width)),
                int(std::ceil(qMax(kIconSize, metrics.height()) + 2 * theme.space.md))};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const VellisTheme theme = Theme::of(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (isDown()) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(theme.pressHighlight);
            painter.drawRoundedRect(QRectF(rect()), theme.space.radius, theme.space.radius);
        }
        const QColor color = _tone == Tone::accent  ? theme.colors.accent
                             : _tone == Tone::muted ? theme.colors.muted
                                                    : theme.colors.ink;
        const QFont shown = font(theme);
        const double textWidth = QFontMetricsF(shown).horizontalAdvance(text());
        double x = (width() - textWidth - (_icon.isEmpty() ? 0 : kIconSize + theme.space.xs)) / 2;
        if (!_icon.isEmpty()) {
            painter.drawImage(QRectF(x, (height() - kIconSize) / 2, kIconSize, kIconSize),
                              renderVellisIcon(_icon, kIconSize, color, devicePixelRatioF()));
            x += kIconSize + theme.space.xs;
        }
        painter.setFont(shown);
        painter.setPen(color);
        painter.drawText(QRectF(x, 0, textWidth + 1, height()), Qt::AlignLeft | Qt::AlignVCenter, text());
    }

private:
    QFont font(const VellisTheme& theme) const {
        const double scale = Theme::instance().textScale();
        return _tone == Tone::accent ? theme.type.uiStrong.font(scale) : theme.type.ui.font(scale);
    }

    Tone _tone;
    QString _icon;
};

}  // namespace

ManualEditBar::ManualEditBar(std::function<void()> onCancel, std::function<void(QWidget*)> onSort,
                             std::function<void()> onDone, QWidget* parent)
    : QWidget(parent),
      _cancel(new BarAction(QString::fromUtf8(manualtexts::cancel), Tone::muted, {}, this)),
      _sort(new BarAction(QString::fromUtf8(manualtexts::sort), Tone::plain, VellisIcons::sort(), this)),
      _done(new BarAction(QString::fromUtf8(manualtexts::done), Tone::accent, {}, this)) {
    const VellisTheme theme = Theme::of(this);
    auto* row = new QHBoxLayout(this);
    const int pad = int(theme.space.lg);
    row->setContentsMargins(pad + int(theme.space.sm), pad, pad + int(theme.space.sm), pad);
    row->addWidget(_cancel);
    row->addStretch(1);
    row->addWidget(_sort);
    row->addStretch(1);
    row->addWidget(_done);
    connect(_cancel, &QAbstractButton::clicked, this, [onCancel] { onCancel(); });
    connect(_sort, &QAbstractButton::clicked, this, [this, onSort] { onSort(_sort); });
    connect(_done, &QAbstractButton::clicked, this, [onDone] { onDone(); });
    connect(&Theme::instance(), &Theme::changed, this, qOverload<>(&QWidget::update));
}

void ManualEditBar::paintEvent(QPaintEvent*) {
    const VellisTheme theme = Theme::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bar =
        QRectF(rect()).adjusted(theme.space.md, theme.space.sm, -theme.space.md, -theme.space.sm);
    paintSoftShadow(painter, bar, theme.space.radius, withShadowAlpha(theme), theme.space.md, QPointF(0, 2));
    painter.setPen(QPen(theme.colors.hairline, 1));
    painter.setBrush(theme.colors.surface);
    painter.drawRoundedRect(bar, theme.space.radius, theme.space.radius);
}

}  // namespace vellis
