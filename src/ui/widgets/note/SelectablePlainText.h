#pragma once

#include "ui/theme/TextStyle.h"
#include "ui/widgets/SelectableText.h"

#include <QColor>
#include <QTextLayout>
#include <QWidget>

#include <memory>
#include <optional>
#include <utility>

namespace vellis {

// Plain text (never marked up) in one style and colour, wrapped to the width inside the contents
// margins, that a selection area can select.
class SelectablePlainText : public QWidget, public SelectableText {
    Q_OBJECT
public:
    SelectablePlainText(const QString& text, const TextStyle& style, const QColor& color,
                        QWidget* parent = nullptr);

    void setText(const QString& text);
    void setLook(const TextStyle& style, const QColor& color);
    const QString& text() const { return _text; }

    QString selectableText() const override { return _text; }
    int offsetAt(const QPointF& point) const override;
    void setSelectedRange(int start, int end) override;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    std::unique_ptr<QTextLayout> layoutFor(double width) const;
    const QTextLayout& currentLayout() const;
    double lineSpacing() const;

    QString _text;
    TextStyle _style;
    QColor _color;
    TextRange _selection;
    mutable std::unique_ptr<QTextLayout> _layout;
    mutable int _layoutWidth = -1;
    mutable std::optional<std::pair<int, int>> _linesForWidth;  // inner width, line count
};

}  // namespace vellis
