#include "features/notes/player/RecordingPill.h"

#include "ui/theme/Theme.h"
#include "ui/theme/VellisIcon.h"
#include "ui/widgets/Spinner.h"

#include <QPainter>

#include <cmath>

namespace vellis {

namespace {

constexpr int kHeight = 36;
constexpr double kIconSize = 18;
constexpr int kSpinnerDiameter = 16;

}  // namespace

RecordingPill::RecordingPill(QWidget* parent) : QAbstractButton(parent) {
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    connect(&Theme::instance(), &Theme::changed, this, [this] {
        updateGeometry();
        update();
    });
}

void RecordingPill::setContent(const QString& icon, const QString& label, const QString& detail, bool busy) {
    _icon = icon;
    _detail = detail;
    setText(label);
    setAccessibleName(detail.isEmpty() ? label : label + QLatin1Char(' ') + detail);
    if (busy && !_spinner) {
        _spinner = new Spinner(kSpinnerDiameter, 2, this);
        _spinner->show();
    } else if (!busy && _spinner) {
        delete _spinner;
        _spinner = nullptr;
    }
    setCursor(busy ? Qt::ArrowCursor : Qt::PointingHandCursor);
    updateGeometry();
    update();
}

QSize RecordingPill::sizeHint() const {
    const VellisTheme theme = Theme::of(this);
    const double scale = Theme::instance().textScale();
    const double labelWidth = QFontMetricsF(theme.type.ui.font(scale)).horizontalAdvance(text());
    const double detailWidth =
        _detail.isEmpty()
            ? 0
            : theme.space.sm + QFontMetricsF(theme.type.mono.font(scale)).horizontalAdvance(_detail);
    const double width =
        theme.space.md + kIconSize + theme.space.sm + labelWidth + detailWidth + theme.space.lg;
    return {int(std::ceil(width)), kHeight};
}

void RecordingPill::paintEvent(QPaintEvent*) {
    const VellisTheme theme = Theme::of(this);
    const double scale = Theme::instance().textScale();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF pill = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const double radius = pill.height() / 2;
    painter.setPen(Qt::NoPen);
    painter.setBrush(theme.colors.accentSoft);
    painter.drawRoundedRect(pill, radius, radius);
    if (isDown()) {
        painter.setBrush(theme.pressHighlight);
        painter.drawRoundedRect(pill, radius, radius);
    }

    double x = theme.space.md;
    const double middle = height() / 2.0;
    if (_spinner) {
        _spinner->move(int(x + (kIconSize - kSpinnerDiameter) / 2), int(middle - kSpinnerDiameter / 2.0));
    } else {
        const QImage image = renderVellisIcon(_icon, kIconSize, theme.colors.accent, devicePixelRatioF());
        painter.drawImage(QRectF(x, middle - kIconSize / 2, kIconSize, kIconSize), image);
    }
    x += kIconSize + theme.space.sm;

    const QFont labelFont = theme.type.ui.font(scale);
    painter.setFont(labelFont);
    painter.setPen(theme.colors.ink);
    const double labelWidth = QFontMetricsF(labelFont).horizontalAdvance(text());
    painter.drawText(QRectF(x, 0, labelWidth + 1, height()), Qt::AlignLeft | Qt::AlignVCenter, text());
    x += labelWidth;
    if (_detail.isEmpty()) return;
    x += theme.space.sm;
    painter.setFont(theme.type.mono.font(scale));
    painter.setPen(theme.colors.muted);
    painter.drawText(QRectF(x, 0, width() - x, height()), Qt::AlignLeft | Qt::AlignVCenter, _detail);
}

}  // namespace vellis
