#pragma once

#include "core/text/CodeHighlighting.h"
#include "ui/theme/TextStyle.h"
#include "ui/widgets/SelectableText.h"

#include <QColor>
#include <QTextLayout>
#include <QWidget>

#include <memory>

namespace vellis {

// Code in one text style, coloured by its highlighted spans; lines are never wrapped, so the
// view is as wide as its longest line. Without spans the code is drawn plain. A selection area
// around it can select the code.
class CodeText : public QWidget, public SelectableText {
    Q_OBJECT
public:
    CodeText(const QString& code, const TextStyle& style, const QColor& color, QWidget* parent = nullptr);

    // A new code style and plain colour, as when the theme changes.
    void setLook(const TextStyle& style, const QColor& color);

    // Spans whose texts join to the code; an empty list draws it plain.
    void setSpans(const QList<CodeSpan>& spans);
    const QString& code() const { return _code; }
    const QList<CodeSpan>& spans() const { return _spans; }

    QString selectableText() const override { return _code; }
    int offsetAt(const QPointF& point) const override;
    void setSelectedRange(int start, int end) override;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void rebuild();
    double textScale() const;

    QString _code;
    TextStyle _style;
    QColor _color;
    QList<CodeSpan> _spans;
    std::unique_ptr<QTextLayout> _layout;
    QSizeF _size;
    TextRange _selection;
};

}  // namespace vellis
