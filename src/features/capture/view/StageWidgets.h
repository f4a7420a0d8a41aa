#pragma once

#include "features/capture/view/ViewTime.h"

#include <QAbstractButton>
#include <QEasingCurve>
#include <QWidget>

#include <functional>

class QGraphicsOpacityEffect;
class QScrollArea;

namespace vellis {

// The dot beside RECORDING: accent and pulsing (opacity 0.45 to 1, scale 0.85 to 1, over 1.5 s
// forward and back) while recording; muted and still while paused.
class PulsingDot : public QWidget {
    Q_OBJECT
public:
    static constexpr int pulseMs = 1500;
    explicit PulsingDot(ViewTime time, QWidget* parent = nullptr);
    void setPulsing(bool pulsing);
    bool isPulsing() const { return _pulsing; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    Stopwatch _clock;
    FrameTicker _ticker;
    QEasingCurve _curve{QEasingCurve::InOutCubic};
    bool _pulsing = true;
};

// A round button with one icon, or with the stop square; `diameter` decides its size.
class RoundIconButton : public QAbstractButton {
    Q_OBJECT
public:
    RoundIconButton(const QString& objectName, double diameter, double iconSize, QWidget* parent = nullptr);
    void setIcon(const QString& svg);
    void setStopSquare(double side);
    void setMuted(bool muted);
    const QString& icon() const { return _svg; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString _svg;
    double _iconSize;
    double _stopSide = 0;
    bool _muted = false;
};

// A text button with a leading icon, in muted or inside a rounded outline (the Discard pill).
class TextIconButton : public QAbstractButton {
    Q_OBJECT
public:
    TextIconButton(const QString& objectName, const QString& icon, const QString& text, bool outlined,
                   QWidget* parent = nullptr);
    void setLabel(const QString& text);
    QString label() const { return _text; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString _icon;
    QString _text;
    bool _outlined;
};

// Keeps a scroll area at its end while the user has not scrolled away: scrolling up by more than
// 1 px stops following, coming back within 48 px of the end resumes it. Scrolls to the end over a
// duration, eased out, on the view's time.
class FollowScroll : public QObject {
    Q_OBJECT
public:
    static constexpr int nearEndPx = 48;
    FollowScroll(QScrollArea* area, ViewTime time, QObject* parent = nullptr);

    bool isFollowing() const { return _following; }
    void setFollowing(bool following) { _following = following; }
    void follow();  // following again ("Latest")
    void scrollToEnd(int durationMs);

signals:
    void followingChanged(bool following);

private:
    void onScrolled(int offset);
    void onFrame();

    QScrollArea* _area;
    const Clock* _clock;
    FrameTicker _ticker;
    bool _following = true;
    double _lastOffset = 0;
    bool _animating = false;
    int _from = 0;
    qint64 _startMs = 0;
    int _durationMs = 0;
};

// Lets a newly built display enter: its opacity rises from 0 over `fadeMs` (ease-out) and, when
// `riseMs` is given, it moves up from 6 px below over that time on the standard curve.
class EnterAnimation : public QObject {
    Q_OBJECT
public:
    static constexpr double risePx = 6;
    EnterAnimation(QWidget* target, int fadeMs, int riseMs, ViewTime time);
    double opacity() const;
    double offset() const;  // px below the final place

private:
    void onFrame();

    QWidget* _target;
    int _fadeMs;
    int _riseMs;
    const Clock* _clock;
    qint64 _startMs;
    FrameTicker _ticker;
    QGraphicsOpacityEffect* _effect;
};

// The accent "Latest" pill that brings a scrolled-away display back to its end.
class LatestButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit LatestButton(QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace vellis
