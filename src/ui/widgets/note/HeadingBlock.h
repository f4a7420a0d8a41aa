#pragma once

#include "ui/widgets/SelectableText.h"
#include "ui/widgets/note/NoteBlockStyles.h"

#include <QTextLayout>
#include <QWidget>

#include <memory>

namespace vellis {

// A heading of a note: plain text (never marked up) at its level's look, with the level's space
// above and the heading space below.
class HeadingBlock : public QWidget, public SelectableText {
    Q_OBJECT
public:
    HeadingBlock(const QString& text, int level, QWidget* parent = nullptr);

    int level() const { return _level; }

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
    void applyTheme();
    std::unique_ptr<QTextLayout> layoutFor(double width) const;
    const QTextLayout& currentLayout() const;
    double lineSpacing() const;

    QString _text;
    int _level;
    HeadingLook _look;
    TextRange _selection;
    mutable std::unique_ptr<QTextLayout> _layout;
    mutable int _layoutWidth = -1;
};

}  // namespace vellis
