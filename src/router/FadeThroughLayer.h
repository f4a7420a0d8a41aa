#pragma once

#include <QPixmap>
#include <QWidget>

namespace vellis {

// Paints a picture of a page at the fade-through's opacity and scale for one progress value,
// over the real page below it. Clicks pass through to the pages underneath.
class FadeThroughLayer : public QWidget {
    Q_OBJECT

public:
    explicit FadeThroughLayer(QWidget* parent);

    void setPicture(QPixmap picture);
    void setProgress(double progress);
    double progress() const { return _progress; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap _picture;
    double _progress = 0.0;
};

}  // namespace vellis
