#pragma once

#include "ui/theme/TextStyle.h"

#include <QColor>
#include <QWidget>

namespace vellis {

// A paragraph of plain text (never rich text) in one text style and colour, wrapped to the
// width with the style's line height.
class PlainTextBlock : public QWidget {
    Q_OBJECT
public:
    PlainTextBlock(const QString& text, const TextStyle& style, const QColor& color,
                   QWidget* parent = nullptr);

    void setText(const QString& text);
    void setStyle(const TextStyle& style);
    void setColor(const QColor& color);
    void setAlignment(Qt::Alignment alignment);
    const QString& text() const { return _text; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct Line {
        int start;
        int length;
        double width;
    };
    QList<Line> layoutLines(double width) const;
    double textScale() const;

    QString _text;
    TextStyle _style;
    QColor _color;
    Qt::Alignment _alignment = Qt::AlignLeft;
};

}  // namespace vellis
