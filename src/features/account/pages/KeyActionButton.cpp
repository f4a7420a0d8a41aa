#include "features/account/pages/KeyActionButton.h"

#include "ui/theme/Theme.h"
#include "ui/theme/VellisIcon.h"
#include "ui/theme/VellisIcons.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace vellis {
namespace {

constexpr double kIconSize = 18;
constexpr double kIconGap = 8;
constexpr int kHeight = 40;
constexpr int kPadding = 10;
constexpr int kRowGap = 16;

}  // namespace

KeyActionButton::KeyActionButton(const QString& icon, const QString& label, const QString& doneLabel,
                                 QWidget* parent)
    : QAbstractButton(parent), _icon(icon), _doneLabel(doneLabel) {
    setText(label);
    setAccessibleName(label);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover);
    connect(&Theme::instance(), &Theme::changed, this, [this] {
        updateGeometry();
        update();
    });
}

void KeyActionButton::setDone(bool done) {
    _done = done;
    setAccessibleName(shownLabel());
    updateGeometry();
    update();
}

QSize KeyActionButton::sizeHint() const {
    const QFontMetricsF metrics(Theme::of(this).type.uiStrong.font(Theme::instance().textScale()));
    const double label = qMax(metrics.horizontalAdvance(text()), metrics.horizontalAdvance(_doneLabel));
    return {int(std::ceil(kIconSize + kIconGap + label)) + 2 * kPadding, kHeight};
}

void KeyActionButton::paintEvent(QPaintEvent*) {
    const VellisTheme theme = Theme::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (underMouse() || isDown() || hasFocus()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(theme.pressHighlight);
        painter.drawRoundedRect(QRectF(rect()), theme.space.radius, theme.space.radius);
    }
    const QFont font = theme.type.uiStrong.font(Theme::instance().textScale());
    const QFontMetricsF metrics(font);
    const QString label = shownLabel();
    const double total = kIconSize + kIconGap + metrics.horizontalAdvance(label);
    const double left = (width() - total) / 2;
    const QImage icon = renderVellisIcon(_done ? VellisIcons::check() : _icon, kIconSize, theme.colors.accent,
                                         devicePixelRatioF());
    painter.drawImage(QRectF(left, (height() - kIconSize) / 2, kIconSize, kIconSize), icon);
    painter.setFont(font);
    painter.setPen(theme.colors.accent);
    painter.drawText(QRectF(left + kIconSize + kIconGap, 0, width(), height()),
                     Qt::AlignLeft | Qt::AlignVCenter, label);
}

KeyActionRows::KeyActionRows(KeyActionButton* first, KeyActionButton* second, QWidget* parent)
    : QWidget(parent), _first(first), _second(second) {
    first->setParent(this);
    second->setParent(this);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

bool KeyActionRows::fitsSideBySide(int width) const {
    return _first->sizeHint().width() + kRowGap + _second->sizeHint().width() <= width;
}

int KeyActionRows::heightForWidth(int width) const {
    return fitsSideBySide(width) ? kHeight : 2 * kHeight;
}

QSize KeyActionRows::sizeHint() const {
    return {_first->sizeHint().width() + kRowGap + _second->sizeHint().width(), kHeight};
}

void KeyActionRows::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const QSize first = _first->sizeHint();
    const QSize second = _second->sizeHint();
    if (fitsSideBySide(width())) {
        const int left = (width() - first.width() - kRowGap - second.width()) / 2;
        _first->setGeometry(left, 0, first.width(), kHeight);
        _second->setGeometry(left + first.width() + kRowGap, 0, second.width(), kHeight);
    } else {
        _first->setGeometry((width() - first.width()) / 2, 0, first.width(), kHeight);
        _second->setGeometry((width() - second.width()) / 2, kHeight, second.width(), kHeight);
    }
}

}  // namespace vellis
