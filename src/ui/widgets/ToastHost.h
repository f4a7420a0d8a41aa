#pragma once

#include "base/framework/TimerFactory.h"
#include "ui/widgets/Toast.h"
#include "ui/widgets/ToastView.h"

#include <QObject>
#include <QPointer>

#include <deque>
#include <memory>

class QWidget;
class QVariantAnimation;

namespace vellis {

// Keeps at most one toast on its window. A new toast asks the visible one to leave at once and
// waits behind it; toasts appear in the order they were raised, each for its own duration from
// the moment it is shown.
class ToastHost : public QObject {
    Q_OBJECT
public:
    ToastHost(QWidget* window, TimerFactory& timers);
    ~ToastHost() override;

    void show(ToastRequest request);
    void hide();

    ToastView* visibleToast() const { return _visible; }
    bool isLeaving() const { return _leaving; }
    int waitingCount() const { return int(_waiting.size()); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showNext();
    void leave();
    void finishLeaving();
    void place();
    int transitionMs() const;

    QWidget* _window;
    TimerFactory& _timers;
    std::deque<ToastRequest> _waiting;
    QPointer<ToastView> _visible;
    bool _leaving = false;
    std::unique_ptr<Timer> _durationTimer;
    std::unique_ptr<Timer> _leaveTimer;
    QVariantAnimation* _slide = nullptr;
    double _slideOffset = 0;  // how far below its resting place the toast is drawn
};

}  // namespace vellis
