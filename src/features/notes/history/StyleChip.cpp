#include "features/notes/history/StyleChip.h"

#include "features/notes/history/HistoryTexts.h"
#include "ui/theme/Theme.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace vellis {

namespace {

QString chipText(NoteStyle style) {
    return QString::fromUtf8(style == NoteStyle::prose ? historytexts::prose : historytexts::outline);
}

}  // namespace

StyleChip::StyleChip(NoteStyle style, QWidget* parent) : QWidget(parent), _style(style) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(chipText(style));
    connect(&Theme::instance(), &Theme::changed, this, [this] {
        updateGeometry();
        update();
    });
}

QString StyleChip::text() const {
    return chipText(_style);
}

QSizeF StyleChip::size(NoteStyle style, const VellisTheme& theme, double textScale) {
    const QFontMetricsF metrics(theme.type.label.font(textScale));
    return {metrics.horizontalAdvance(chipText(style)) + 2 * theme.space.sm,
            theme.type.label.lineSpacing(textScale) + theme.space.xs};
}

void StyleChip::paint(QPainter& painter, const QPointF& topLeft, NoteStyle style, const VellisTheme& theme,
                      double textScale) {
    const QRectF box(topLeft, size(style, theme, textScale));
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(theme.colors.accentSoft);
    painter.drawRoundedRect(box, box.height() / 2, box.height() / 2);
    painter.setFont(theme.type.label.font(textScale));
    painter.setPen(theme.colors.accent);
    painter.drawText(box, Qt::AlignCenter | Qt::TextSingleLine, chipText(style));
    painter.restore();
}

QSize StyleChip::sizeHint() const {
    const QSizeF chip = size(_style, Theme::of(this), Theme::instance().textScale());
    return {int(std::ceil(chip.width())), int(std::ceil(chip.height()))};
}

void StyleChip::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paint(painter, QPointF(0, 0), _style, Theme::of(this), Theme::instance().textScale());
}

}  // namespace vellis
