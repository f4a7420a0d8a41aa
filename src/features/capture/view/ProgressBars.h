#pragma once

#include "features/capture/view/ViewTime.h"

#include <QEasingCurve>
#include <QRectF>
#include <QString>
#include <QWidget>

#include <optional>

class QPainter;

namespace vellis {

class PlainTextBlock;
struct VellisColors;

// The capture view's progress bars share one track: 240 x 6, fully rounded, accentSoft, with the
// fill in accent. Geometry in the track's own coordinates.
namespace capture_bars {

inline constexpr double trackWidth = 240;
inline constexpr double trackHeight = 6;
inline constexpr double sweepShare = 0.32;  // the indeterminate segment's share of the track
inline constexpr int sweepMs = 1400;

// The fill from the left over `fraction` (clamped to 0..1) of the track.
QRectF fill(double fraction);
// The indeterminate segment: it enters from beyond the left end and leaves at the right end every
// 1.4 s. Not clipped; painting clips it to the track.
QRectF sweep(qint64 elapsedMs);
void paint(QPainter& painter, const VellisColors& colors, const QRectF& fillRect);

}  // namespace capture_bars

// What the estimate bar shows at a moment.
struct EstimateReading {
    std::optional<double> fraction;  // none: no estimate, the indeterminate bar
    QString label;
    bool operator==(const EstimateReading&) const = default;
};
// Counts down to the estimate; the bar stops short of the end (98 %) until the work is done.
EstimateReading estimateReading(qint64 elapsedMs, qint64 estimateMs);

// A bar filled to a known share.
class EstimateProgressBar : public QWidget {
    Q_OBJECT
public:
    explicit EstimateProgressBar(double fraction, QWidget* parent = nullptr);
    void setFraction(double fraction);
    double fraction() const { return _fraction; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double _fraction;
};

// A segment sweeping across the track, placed by the time the caller counts.
class IndeterminateBar : public QWidget {
    Q_OBJECT
public:
    explicit IndeterminateBar(qint64 elapsedMs, QWidget* parent = nullptr);
    void setElapsedMs(qint64 elapsedMs);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qint64 _elapsedMs;
};

// The upload's share; empty while the size is unknown. A new share slides in over 260 ms.
class UploadBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int slideMs = 260;

    explicit UploadBar(std::optional<double> progress, ViewTime time = {}, QWidget* parent = nullptr);
    void setProgress(std::optional<double> progress);
    // The share drawn at this moment.
    double shownFraction() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void onFrame();

    const Clock* _clock;
    FrameTicker _ticker;
    double _from = 0;
    double _to = 0;
    qint64 _slideStartMs = 0;
    QEasingCurve _curve{QEasingCurve::OutCubic};
};

// A time estimate turned into a progress bar with a countdown below it. It counts from its
// creation: a new estimate means a new bar.
class TranscribeEstimateBar : public QWidget {
    Q_OBJECT
public:
    explicit TranscribeEstimateBar(qint64 estimateMs, ViewTime time = {}, QWidget* parent = nullptr);

    EstimateReading reading() const { return estimateReading(_clock.elapsedMs(), _estimateMs); }
    QString label() const;

private:
    void onFrame();

    qint64 _estimateMs;
    Stopwatch _clock;
    FrameTicker _ticker;
    EstimateProgressBar* _estimate = nullptr;
    IndeterminateBar* _indeterminate = nullptr;
    PlainTextBlock* _label;
};

}  // namespace vellis
