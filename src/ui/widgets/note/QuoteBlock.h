#pragma once

#include "ui/widgets/InlineRich.h"

#include <QWidget>

#include <memory>

namespace vellis {

// A quote of a note: italic `muted` inline-marked text beside an `accent` bar. Quotes that follow
// each other draw one unbroken bar: the joined sides get a small inner space instead of the
// space below.
class QuoteBlock : public QWidget {
    Q_OBJECT
public:
    QuoteBlock(const QString& text, bool joinsPrevious, bool joinsNext, std::shared_ptr<UrlOpener> opener,
               QWidget* parent = nullptr);

    InlineRich* textView() const { return _text; }
    // Where the bar is drawn, in the block's coordinates.
    QRectF barRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void applyTheme();
    double spaceBelow() const;

    InlineRich* _text;
    bool _joinsNext;
};

}  // namespace vellis
