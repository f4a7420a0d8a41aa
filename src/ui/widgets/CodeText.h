#pragma once

#include "core/text/CodeHighlighting.h"
#include "ui/theme/TextStyle.h"

#include <QColor>
#include <QTextLayout>
#include <QWidget>

#include <memory>

namespace vellis {

// Code in one text style, coloured by its highlighted spans; lines are never wrapped, so the
// view is as wide as its longest line. Without spans the code is drawn plain.
class CodeText : public QWidget {
    Q_OBJECT
public:
    CodeText(const QString& code, const TextStyle& style, const QColor& color, QWidget* parent = nullptr);

    // Spans whose texts join to the code; an empty list draws it plain.
    void setSpans(const QList<CodeSpan>& spans);
    const QString& code() const { return _code; }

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
};

}  // namespace vellis
