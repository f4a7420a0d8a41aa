#pragma once

#include <QTextEdit>

namespace vellis {

// A borderless multi-line field that is always as tall as its text: the page around it scrolls,
// never the field.
class GrowingTextField : public QTextEdit {
    Q_OBJECT
public:
    explicit GrowingTextField(QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    // Follows the text's height; call after changing the font or the hint.
    void fitHeight();

signals:
    void focusChanged(bool focused);

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    int _height = 0;
};

}  // namespace vellis
