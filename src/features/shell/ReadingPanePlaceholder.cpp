#include "features/shell/ReadingPanePlaceholder.h"

#include "ui/theme/Theme.h"
#include "ui/theme/VellisIcon.h"
#include "ui/theme/VellisIcons.h"
#include "features/shell/ShellTexts.h"

#include <QFontMetricsF>
#include <QPainter>

namespace vellis {
namespace {

constexpr double kIconSize = 40;
constexpr double kIconGap = 16;
constexpr double kIconAlpha = 0.4;

}  // namespace

ReadingPanePlaceholder::ReadingPanePlaceholder(bool inSettings, QWidget* parent)
    : QWidget(parent), _inSettings(inSettings) {
    connect(&Theme::instance(), &Theme::changed, this, qOverload<>(&QWidget::update));
}

QString ReadingPanePlaceholder::text() const {
    return _inSettings ? shelltexts::selectACategory : shelltexts::selectANote;
}

void ReadingPanePlaceholder::paintEvent(QPaintEvent*) {
    const VellisTheme theme = Theme::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QFont font = theme.type.body.asItalic().font(Theme::instance().textScale());
    const QFontMetricsF metrics(font);
    const double textHeight = metrics.height();
    const double top = (height() - (kIconSize + kIconGap + textHeight)) / 2.0;

    const QImage icon =
        renderVellisIcon(_inSettings ? VellisIcons::settings() : VellisIcons::book(), kIconSize,
                         withAlpha(theme.colors.muted, kIconAlpha), devicePixelRatioF());
    painter.drawImage(QRectF((width() - kIconSize) / 2.0, top, kIconSize, kIconSize), icon);

    painter.setFont(font);
    painter.setPen(theme.colors.muted);
    painter.drawText(QRectF(0, top + kIconSize + kIconGap, width(), textHeight),
                     Qt::AlignHCenter | Qt::AlignTop, text());
}

}  // namespace vellis
