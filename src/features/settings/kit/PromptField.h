#pragma once

#include <QTextEdit>

namespace vellis {

// A multi-line plain-text field at least five lines high (unless told otherwise) that grows with
// its text, so that the page around it scrolls instead of the field.
class PromptField : public QTextEdit {
    Q_OBJECT
public:
    static constexpr int minimumLines = 5;

    explicit PromptField(const QString& text, QWidget* parent = nullptr);

    QString text() const { return toPlainText(); }
    void setMinimumLines(int lines);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void restyle();
    void fitHeight();

    int _minimumLines = minimumLines;
};

}  // namespace vellis
