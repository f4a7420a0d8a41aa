#pragma once

#include <QColor>
#include <QImage>
#include <QPointF>
#include <QVector>
#include <QWidget>

namespace vellis {

inline constexpr double kGrainOpacity = 0.035;
inline constexpr int kGrainMaxCount = 60'000;
inline constexpr int kGrainAreaPerGrain = 16;
inline constexpr quint32 kGrainSeed = 11;

// width x height / 16 grains, at most 60,000; none for an empty area.
int grainCount(int width, int height);
// The grain positions for an area: always the same for the same size.
QVector<QPointF> grainPoints(int width, int height);

// A faint, fixed film grain over whatever it covers, drawn in the ink colour. It fills its parent,
// never takes the pointer, and keeps its grain in a cached layer so that content repainting above
// it does not redraw the grain.
class GrainOverlay : public QWidget {
    Q_OBJECT
public:
    explicit GrainOverlay(QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QImage _layer;
    QColor _layerInk;
};

}  // namespace vellis
