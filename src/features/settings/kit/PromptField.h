#pragma once

#include <QTextEdit>

namespace vellis {

// A multi-line plain-text field at least five lines high that grows with its text, so that the
// page around it scrolls instead of the field.
class PromptField : public QTextEdit {
    Q_OBJECT
public:
    static constexpr int minimumLines = 5;

    explicit PromptField(const QString& text, QWidget* parent = nullptr);

    QString text() const { return toPlainText(); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void restyle();
    void fitHeight();
};

}  // namespace vellis
