#pragma once

#include <QScrollArea>

namespace vellis {

// Scrolls its content sideways only: as high as the content (plus the scroll bar when the content
// is wider than the view), and vertical wheel turns go on to the page around it.
class SidewaysScrollArea : public QScrollArea {
    Q_OBJECT
public:
    explicit SidewaysScrollArea(QWidget* content, QWidget* parent = nullptr);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void wheelEvent(QWheelEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace vellis
