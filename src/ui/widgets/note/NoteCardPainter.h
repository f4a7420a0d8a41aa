#pragma once

#include "ui/theme/VellisTheme.h"

#include <QRectF>
#include <QString>

class QPainter;

namespace vellis {

// What a note card shows.
struct NoteCardContent {
    QString title;     // shown whole; wraps
    QString preview;   // one line, cut with an ellipsis
    QString dateText;  // top right; may be empty
    bool pinned = false;
    bool selected = false;

    bool operator==(const NoteCardContent&) const = default;
};

// Where the parts of a card stand inside its rectangle.
struct NoteCardGeometry {
    QRectF fill;     // the selected fill, inset from the list's edges
    QRectF title;    // the wrapped title
    QRectF preview;  // the preview line
    QRectF corner;   // pin mark and date at the top right
    double height = 0;
};

// The painting of one note card, shared by the card widget and list delegates, so that long lists
// paint rows without a widget per row.
class NoteCardPainter {
public:
    static NoteCardGeometry geometry(const NoteCardContent& content, const QRectF& rect,
                                     const VellisTheme& theme, double textScale);
    static double heightForWidth(const NoteCardContent& content, double width, const VellisTheme& theme,
                                 double textScale);
    // `pressed` lays the press highlight over the row.
    static void paint(QPainter& painter, const QRectF& rect, const NoteCardContent& content,
                      const VellisTheme& theme, double textScale, bool pressed = false);
};

}  // namespace vellis
