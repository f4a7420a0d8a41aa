#pragma once

#include <QColor>
#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <coroutine>
#include <functional>
#include <vector>

namespace vellis {

// Dialogs and side panels dim the window with black at this alpha.
inline constexpr double kDimBarrierAlpha = 0.5;

// A layer over the whole window that holds one modal view (a dialog, a menu, a side panel) above
// a barrier. It takes every click: a click on the barrier closes it without a value when the
// barrier is dismissible, and so does Escape. finished() is emitted exactly once, also when the
// window goes away first, so that whoever waits on it is never left hanging.
class ModalOverlay : public QWidget {
    Q_OBJECT
public:
    using Placer = std::function<QRect(QSize window, QWidget* content)>;

    ModalOverlay(QWidget* window, QColor barrier, bool dismissible);
    ~ModalOverlay() override;

    // The overlay takes ownership of `content` and places it with `placer` whenever the window
    // changes size.
    void setContent(QWidget* content, Placer placer);
    QWidget* content() const { return _content; }
    void setBarrierColor(const QColor& color);
    // Runs after the result is handed on; the overlay stays on screen (taking no clicks) until
    // the transition calls `done`.
    using ExitTransition = std::function<void(std::function<void()> done)>;
    void setExitTransition(ExitTransition transition) { _exitTransition = std::move(transition); }
    void open();

    // Closes with `result`; an invalid QVariant means "no answer".
    void finish(const QVariant& result = {});
    bool isFinished() const { return _finished; }

    void relayout();

    // co_await overlay->result(): the value it closes with (invalid for "no answer"). Resumes
    // while the overlay still exists, so the awaiting code must not keep using the overlay.
    struct ResultAwaiter {
        ModalOverlay* overlay;
        bool await_ready() const noexcept;
        void await_suspend(std::coroutine_handle<> waiter);
        QVariant await_resume() const;
    };
    ResultAwaiter result() { return ResultAwaiter{this}; }

    // Every open overlay of a window, top-most last.
    static QList<ModalOverlay*> openOverlays(QWidget* window);

signals:
    void finished(const QVariant& result);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> _window;
    QColor _barrier;
    bool _dismissible;
    void resumeWaiters();

    bool _finished = false;
    QVariant _result;
    std::vector<std::coroutine_handle<>> _waiters;
    QWidget* _content = nullptr;
    Placer _placer;
    ExitTransition _exitTransition;
};

}  // namespace vellis
