#pragma once

#include <QWidget>

namespace vellis {

// A one-pixel `hairline` rule that fades out towards the right.
class FadingRule : public QWidget {
    Q_OBJECT
public:
    explicit FadingRule(QWidget* parent = nullptr);
    QSize sizeHint() const override { return {1, 1}; }

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace vellis
