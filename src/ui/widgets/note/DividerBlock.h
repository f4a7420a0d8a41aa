#pragma once

#include <QWidget>

namespace vellis {

// A divider of a note: a short centred bar fading in and out of `accent`, with space around it.
class DividerBlock : public QWidget {
    Q_OBJECT
public:
    explicit DividerBlock(QWidget* parent = nullptr);

    QRectF barRect() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace vellis
