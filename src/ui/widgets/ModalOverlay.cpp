/*
 * Covers a window with a barrier, places content on it and delivers one result to the coroutines
 * waiting for it. Waiters queue in _waiters until finish() or the destructor marks the overlay
 * finished, emits the signal and resumes them. An event filter on the window repeats the layout
 * when it resizes.
 */
#include "ui/widgets/ModalOverlay.h"

#include <QKeyEvent>
#include <QPainter>

namespace vellis {

ModalOverlay::ModalOverlay(QWidget* window, QColor barrier, bool dismissible)
    : QWidget(window), _window(window), _barrier(barrier), _dismissible(dismissible) {
    setObjectName(QStringLiteral("vellis-modal-overlay"));
    setFocusPolicy(Qt::StrongFocus);
    setGeometry(window->rect());
    window->installEventFilter(this);
}

ModalOverlay::~ModalOverlay() {
    if (_window) _window->removeEventFilter(this);
    // Destruction without an answer still resumes the waiters, with an invalid result, so none
    // stays suspended forever.
    if (!_finished) {
        _finished = true;
        emit finished(QVariant());
        resumeWaiters();
    }
}

void ModalOverlay::resumeWaiters() {
    // The list is emptied before resuming, since a resumed coroutine may run code that touches it.
    const auto waiters = std::exchange(_waiters, {});
    for (auto waiter : waiters) waiter.resume();
}

bool ModalOverlay::ResultAwaiter::await_ready() const noexcept {
    // A finished overlay answers at once; queuing then would wait for a resume that has already
    // happened.
    return !overlay || overlay->_finished;
}

void ModalOverlay::ResultAwaiter::await_suspend(std::coroutine_handle<> waiter) {
    overlay->_waiters.push_back(waiter);
}

QVariant ModalOverlay::ResultAwaiter::await_resume() const {
    return overlay ? overlay->_result : QVariant();
}

void ModalOverlay::setContent(QWidget* content, Placer placer) {
    _content = content;
    _content->setParent(this);
    _placer = std::move(placer);
    relayout();
}

void ModalOverlay::setBarrierColor(const QColor& color) {
    _barrier = color;
    update();
}

void ModalOverlay::open() {
    relayout();
    show();
    raise();
    setFocus(Qt::PopupFocusReason);
}

void ModalOverlay::finish(const QVariant& result) {
    // Only the first answer counts, so a second click or Escape during the exit changes nothing.
    if (_finished) return;
    _finished = true;
    _result = result;
    QPointer<ModalOverlay> self(this);
    // deleteLater() keeps the overlay alive while the current handler returns and waiters read
    // _result. The guarded pointer covers a transition that ends after the overlay is gone.
    auto remove = [self] {
        if (!self) return;
        self->hide();
        self->deleteLater();
    };
    if (_exitTransition) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        _exitTransition(remove);
    } else {
        remove();
    }
    emit finished(result);
    resumeWaiters();
}

void ModalOverlay::relayout() {
    if (!_window) return;
    setGeometry(_window->rect());
    // The placer receives size(), so the overlay's own geometry must be set first.
    if (_content && _placer) _content->setGeometry(_placer(size(), _content));
}

QList<ModalOverlay*> ModalOverlay::openOverlays(QWidget* window) {
    QList<ModalOverlay*> open;
    if (!window) return open;
    for (auto* overlay : window->findChildren<ModalOverlay*>(Qt::FindDirectChildrenOnly))
        if (!overlay->isFinished()) open.append(overlay);
    return open;
}

void ModalOverlay::paintEvent(QPaintEvent*) {
    if (_barrier.alpha() == 0) return;
    QPainter painter(this);
    painter.fillRect(rect(), _barrier);
}

void ModalOverlay::mousePressEvent(QMouseEvent* event) {
    event->accept();  // nothing beneath the overlay is reachable
    if (_dismissible) finish();
}

void ModalOverlay::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        if (_dismissible) finish();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool ModalOverlay::eventFilter(QObject* watched, QEvent* event) {
    if (watched == _window && event->type() == QEvent::Resize) relayout();
    return QWidget::eventFilter(watched, event);
}

}  // namespace vellis
