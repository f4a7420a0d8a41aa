#include "ui/widgets/ToastHost.h"

#include "ui/theme/Theme.h"
#include "ui/widgets/ToastLayout.h"
#include "ui/widgets/ToastView.h"

#include <QEvent>
#include <QVariantAnimation>
#include <QWidget>

namespace vellis {

ToastHost::ToastHost(QWidget* window, TimerFactory& timers)
    : QObject(window), _window(window), _timers(timers) {
    _window->installEventFilter(this);
    _slide = new QVariantAnimation(this);
    connect(_slide, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        _slideOffset = value.toDouble();
        place();
    });
}

ToastHost::~ToastHost() {
    if (_window) _window->removeEventFilter(this);
    delete _visible.data();
}

int ToastHost::transitionMs() const {
    return Theme::of(_window).motion.durationMs;
}

void ToastHost::show(ToastRequest request) {
    _waiting.push_back(std::move(request));
    if (_visible)
        leave();
    else
        showNext();
}

void ToastHost::hide() {
    if (_visible) leave();
}

void ToastHost::showNext() {
    if (_waiting.empty() || _visible) return;
    ToastRequest request = std::move(_waiting.front());
    _waiting.pop_front();
    const int durationMs = request.durationMs;
    _visible = new ToastView(request, _window);
    connect(_visible, &ToastView::actionTaken, this, &ToastHost::leave);
    _leaving = false;
    const VellisTheme theme = Theme::of(_window);
    const QMarginsF& insets = theme.toast.insets;
    _slide->stop();
    _slide->setDuration(theme.motion.durationMs);
    _slide->setEasingCurve(theme.motion.curve());
    _slide->setStartValue(
        double(_visible->surfaceHeightFor(toastWidth(_window->width(), insets)) + insets.bottom()));
    _slide->setEndValue(0.0);
    _slideOffset = _slide->startValue().toDouble();
    place();
    _visible->show();
    _visible->raise();
    _slide->start();
    // Its time starts now that it is shown, also for a toast that carries an action.
    _durationTimer = _timers.singleShot(durationMs, [this] { leave(); });
}

void ToastHost::leave() {
    if (!_visible || _leaving) return;
    _leaving = true;
    _durationTimer.reset();
    if (_visible->actionButton()) _visible->actionButton()->setEnabled(false);
    _slide->stop();
    _slide->setStartValue(_slideOffset);
    _slide->setEndValue(double(_visible->height()));
    _slide->start();
    _leaveTimer = _timers.singleShot(transitionMs(), [this] { finishLeaving(); });
}

void ToastHost::finishLeaving() {
    _leaveTimer.reset();
    _slide->stop();
    if (_visible) {
        _visible->hide();
        _visible->deleteLater();
        _visible = nullptr;
    }
    _leaving = false;
    showNext();
}

void ToastHost::place() {
    if (!_visible) return;
    const QMarginsF insets = Theme::of(_window).toast.insets;
    const int width = toastWidth(_window->width(), insets);
    QRect surface = toastGeometry(_window->size(), _visible->surfaceHeightFor(width), insets);
    surface.translate(0, int(_slideOffset));
    _visible->setSurfaceGeometry(surface);
}

bool ToastHost::eventFilter(QObject* watched, QEvent* event) {
    if (watched == _window && event->type() == QEvent::Resize) place();
    return QObject::eventFilter(watched, event);
}

}  // namespace vellis
