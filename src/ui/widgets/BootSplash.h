#pragma once

#include "base/framework/TimerFactory.h"

#include <QFuture>
#include <QImage>
#include <QWidget>

#include <memory>

class QGraphicsOpacityEffect;
class QVariantAnimation;

namespace vellis {

// Covers the whole window at start, always in the dark theme, and takes every click until it is
// gone. It stays at least 450 ms, waits for the note repository to finish opening (a failed
// opening ends the wait too), stops waiting at 2500 ms, then fades out over 320 ms and leaves for
// good.
class BootSplash : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMinimumMs = 450;
    static constexpr int kLimitMs = 2500;
    static constexpr int kFadeMs = 320;
    static constexpr int kImageSize = 264;

    BootSplash(QWidget* window, TimerFactory& timers);
    ~BootSplash() override;

    // The repository has finished opening, successfully or not.
    void repositoryLoaded();
    // Calls repositoryLoaded() when `opening` finishes, whatever its outcome.
    void watchRepository(QFuture<void> opening);

    bool isShowing() const { return _visible; }
    bool isOpaque() const { return _opaque; }

signals:
    void fadeStarted();
    void gone();

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void tryDismiss();
    void leave();

    TimerFactory& _timers;
    bool _visible = true;
    bool _opaque = true;
    bool _minimumElapsed = false;
    bool _repositoryReady = false;
    std::unique_ptr<Timer> _minimumTimer;
    std::unique_ptr<Timer> _limitTimer;
    std::unique_ptr<Timer> _fadeTimer;
    std::unique_ptr<Timer> _afterFrame;
    QGraphicsOpacityEffect* _opacity = nullptr;  // from the start of the fade
    QVariantAnimation* _fade;
    QImage _image;
};

}  // namespace vellis
