#pragma once

#include "core/data/model/NoteStyle.h"
#include "ui/theme/VellisTheme.h"

#include <QWidget>

class QPainter;

namespace vellis {

// The small chip naming a version's style: "Prose", else "Outline".
class StyleChip : public QWidget {
    Q_OBJECT
public:
    explicit StyleChip(NoteStyle style, QWidget* parent = nullptr);

    QString text() const;
    QSize sizeHint() const override;

    // Its size and painting, shared with views that paint a chip inside themselves.
    static QSizeF size(NoteStyle style, const VellisTheme& theme, double textScale);
    static void paint(QPainter& painter, const QPointF& topLeft, NoteStyle style, const VellisTheme& theme,
                      double textScale);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    NoteStyle _style;
};

}  // namespace vellis
