#include "ui/widgets/note/NoteCardPainter.h"

#include "ui/theme/VellisIcon.h"
#include "ui/theme/VellisIcons.h"
#include "ui/widgets/WrappedTextLayout.h"

#include <QPainter>
#include <QTextLayout>

#include <cmath>

namespace vellis {

namespace {

const TextStyle& titleStyle(const VellisTheme& theme) {
    return theme.type.uiStrong;
}
const TextStyle& previewStyle(const VellisTheme& theme) {
    return theme.type.ui;
}
const TextStyle& dateStyle(const VellisTheme& theme) {
    return theme.type.ui;
}

// The pin mark is as tall as a line of the date.
double pinSize(const VellisTheme& theme, double textScale) {
    return dateStyle(theme).size * textScale;
}

double cornerWidth(const NoteCardContent& content, const VellisTheme& theme, double textScale) {
    double width = 0;
    if (!content.dateText.isEmpty())
        width += QFontMetricsF(dateStyle(theme).font(textScale)).horizontalAdvance(content.dateText);
    if (content.pinned)
        width += pinSize(theme, textScale) + (content.dateText.isEmpty() ? 0 : theme.space.xs);
    return width;
}

// The title wrapped to the width, one line spacing of its style per line.
std::unique_ptr<QTextLayout> titleLayout(const QString& title, double width, const VellisTheme& theme,
                                         double textScale) {
    QString shown = title;
    shown.replace(QLatin1Char('\n'), QChar::LineSeparator);
    return wrappedTextLayout(shown, titleStyle(theme).font(textScale),
                             titleStyle(theme).lineSpacing(textScale), width);
}

}  // namespace

NoteCardGeometry NoteCardPainter::geometry(const NoteCardContent& content, const QRectF& rect,
                                           const VellisTheme& theme, double textScale) {
    const VellisSpacing& space = theme.space;
    NoteCardGeometry geometry;
    const QRectF inner = rect.adjusted(space.lg, space.md, -space.lg, -space.md);
    const double corner = cornerWidth(content, theme, textScale);
    const double column = qMax(1.0, inner.width() - (corner > 0 ? corner + space.md : 0));
    const double titleSpacing = titleStyle(theme).lineSpacing(textScale);
    const int titleLines = qMax(1, titleLayout(content.title, column, theme, textScale)->lineCount());
    geometry.title = QRectF(inner.left(), inner.top(), column, titleLines * titleSpacing);
    geometry.preview = QRectF(inner.left(), geometry.title.bottom() + space.xs / 2, column,
                              previewStyle(theme).lineSpacing(textScale));
    geometry.corner = QRectF(inner.right() - corner, inner.top(), corner, titleSpacing);
    geometry.height = std::ceil(geometry.preview.bottom() - rect.top() + space.md);
    geometry.fill = QRectF(rect.left() + space.sm, rect.top() + space.xs / 2, rect.width() - 2 * space.sm,
                           geometry.height - space.xs);
    return geometry;
}

double NoteCardPainter::heightForWidth(const NoteCardContent& content, double width, const VellisTheme& theme,
                                       double textScale) {
    return geometry(content, QRectF(0, 0, width, 0), theme, textScale).height;
}

void NoteCardPainter::paint(QPainter& painter, const QRectF& rect, const NoteCardContent& content,
                            const VellisTheme& theme, double textScale, bool pressed) {
    const NoteCardGeometry geometry = NoteCardPainter::geometry(content, rect, theme, textScale);
    const VellisColors& colors = theme.colors;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setPen(Qt::NoPen);
    if (content.selected) {
        painter.setBrush(colors.accentSoft);
        painter.drawRoundedRect(geometry.fill, theme.space.radius, theme.space.radius);
    }
    if (pressed) {
        painter.setBrush(theme.pressHighlight);
        painter.drawRoundedRect(geometry.fill, theme.space.radius, theme.space.radius);
    }

    painter.setPen(colors.ink);
    titleLayout(content.title, geometry.title.width(), theme, textScale)
        ->draw(&painter, geometry.title.topLeft());

    const QFont previewFont = previewStyle(theme).font(textScale);
    painter.setFont(previewFont);
    painter.setPen(colors.muted);
    QString preview = content.preview;
    preview.replace(QLatin1Char('\n'), QLatin1Char(' '));
    painter.drawText(
        geometry.preview, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
        QFontMetricsF(previewFont).elidedText(preview, Qt::ElideRight, geometry.preview.width()));

    double x = geometry.corner.left();
    if (content.pinned) {
        const double size = pinSize(theme, textScale);
        const QImage pin =
            renderVellisIcon(VellisIcons::pin(), size, colors.muted, painter.device()->devicePixelRatioF());
        painter.drawImage(QRectF(x, geometry.corner.center().y() - size / 2, size, size), pin);
        x += size + theme.space.xs;
    }
    if (!content.dateText.isEmpty()) {
        painter.setFont(dateStyle(theme).font(textScale));
        painter.drawText(
            QRectF(x, geometry.corner.top(), geometry.corner.right() - x, geometry.corner.height()),
            Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, content.dateText);
    }
    painter.restore();
}

}  // namespace vellis
