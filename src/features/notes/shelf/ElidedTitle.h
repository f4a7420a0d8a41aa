#pragma once

#include <QWidget>

namespace vellis {

// A page title on one line, centred, cut with an ellipsis; always plain text.
class ElidedTitle : public QWidget {
    Q_OBJECT
public:
    explicit ElidedTitle(QWidget* parent = nullptr);

    void setText(const QString& text);
    const QString& text() const { return _text; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString _text;
};

}  // namespace vellis
