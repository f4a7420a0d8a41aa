#pragma once

#include <QColor>
#include <QWidget>

class QAbstractScrollArea;

namespace vellis {

inline constexpr int kTopScrollFadeHeight = 28;

// How strongly the fade shows for a vertical scroll offset: offset / 28, clamped to 0..1.
double topScrollFadeStrength(double verticalOffset);

// Wraps a scrolling view and, once it is scrolled down, fades its top 28 pixels into the page
// colour. Only vertical scrolling counts; the fade never takes the pointer.
class TopScrollFade : public QWidget {
    Q_OBJECT
public:
    TopScrollFade(const QColor& color, QAbstractScrollArea* child, QWidget* parent = nullptr);

    double strength() const { return _strength; }
    void setColor(const QColor& color);
    QAbstractScrollArea* child() const { return _child; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    class Fade;
    void setStrength(double strength);

    QColor _color;
    QAbstractScrollArea* _child;
    Fade* _fade;
    double _strength = 0;
};

}  // namespace vellis
