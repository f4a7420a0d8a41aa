#pragma once

#include "features/capture/view/OrbGeometry.h"
#include "features/capture/view/OrbLevels.h"
#include "features/capture/view/ViewTime.h"

#include <QColor>
#include <QEasingCurve>
#include <QWidget>

#include <optional>

namespace vellis {

class CaptureLevels;

// The orb at the centre of the capture view: it breathes slowly while idle and follows the
// microphone level while a recording runs; a change of activity blends over 700 ms.
//
// The orb is drawn around the centre of a square of size x 228 / 128, but its loudest outer
// ring and its glow reach beyond that square, and a widget cannot paint outside itself: the
// widget is therefore larger (size x 2.25 on a side) and centred on the same point.
class BreathingOrb : public QWidget {
    Q_OBJECT
public:
    static constexpr int breathMs = 2000;  // one way; a whole breath takes twice as long
    static constexpr int mixMs = 700;
    static constexpr double reachPerSize = 2.25;

    // levels: the capture's meter; it must outlive the orb (the controller's lives for the run).
    BreathingOrb(double size, const CaptureLevels& levels, bool active, ViewTime time = {},
                 QWidget* parent = nullptr);

    // The square the orb is laid out in, smaller than the widget.
    double squareSide() const;
    void setActive(bool active);
    bool isActive() const { return _active; }
    // What the next paint draws.
    OrbInputs inputs() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void onFrame();
    double mixProgress() const;

    double _size;
    const CaptureLevels* _levels;
    bool _active;
    Stopwatch _clock;
    FrameTicker _ticker;
    OrbLevels _smoothed;
    QEasingCurve _easeInOut;
    // The linear activity value at the start of the current blend, and when that began.
    double _mixFrom;
    qint64 _mixStartMs = 0;
    std::optional<OrbInputs> _painted;
    QColor _paintedAccent;
};

}  // namespace vellis
