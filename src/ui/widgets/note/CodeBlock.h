#pragma once

#include <QWidget>

namespace vellis {

class CodeText;
class PlainTextBlock;
class SidewaysScrollArea;

// A code block of a note: a bordered `surface` box of the full width holding the language label
// (when there is one) over the code, which is never wrapped and scrolls sideways. The code takes
// its syntax colours when the block is first shown.
class CodeBlock : public QWidget {
    Q_OBJECT
public:
    // `language` as declared (it chooses the highlighting); `label` as shown, empty for none.
    CodeBlock(const QString& code, const QString& language, const QString& label, QWidget* parent = nullptr);

    CodeText* codeView() const { return _code; }
    PlainTextBlock* labelView() const { return _label; }
    // The box, in the block's coordinates (the block also holds the space above and below).
    QRectF boxRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void applyTheme();

    QString _language;
    PlainTextBlock* _label = nullptr;
    CodeText* _code;
    SidewaysScrollArea* _scroller;
    bool _coloured = false;
};

}  // namespace vellis
