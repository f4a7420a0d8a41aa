#include "ui/widgets/BootSplash.h"

#include "ui/theme/AppArtwork.h"
#include "ui/theme/Theme.h"
#include "ui/widgets/GrainOverlay.h"

#include <QFutureWatcher>
#include <QGraphicsOpacityEffect>
#include <QPainter>
#include <QVariantAnimation>

namespace vellis {

BootSplash::BootSplash(QWidget* window, TimerFactory& timers) : QWidget(window), _timers(timers) {
    setObjectName(QStringLiteral("vellis-boot-splash"));
    Theme::pinBrightness(this, Brightness::Dark);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    _image = AppArtwork::image(QString::fromLatin1(AppArtwork::splashImage));
    new GrainOverlay(this);
    // No opacity effect before the fade: a widget with an effect never counts as opaque, and then
    // every view beneath the splash is painted with it, in the first frame too.
    _fade = new QVariantAnimation(this);
    _fade->setDuration(kFadeMs);
    _fade->setEasingCurve(QEasingCurve::OutCubic);
    _fade->setStartValue(1.0);
    _fade->setEndValue(0.0);
    connect(_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        if (_opacity) _opacity->setOpacity(value.toDouble());
    });
    if (window) {
        setGeometry(window->rect());
        window->installEventFilter(this);
    }
    show();
    raise();

    _minimumTimer = _timers.singleShot(kMinimumMs, [this] {
        _minimumElapsed = true;
        tryDismiss();
    });
    _limitTimer = _timers.singleShot(kLimitMs, [this] {
        _minimumElapsed = true;
        _repositoryReady = true;
        tryDismiss();
    });
}

BootSplash::~BootSplash() {
    if (parentWidget()) parentWidget()->removeEventFilter(this);
}

void BootSplash::repositoryLoaded() {
    if (_repositoryReady || !_visible) return;
    _repositoryReady = true;
    // Dismissing waits for the frame in which loading ended to finish.
    _afterFrame = _timers.singleShot(0, [this] { tryDismiss(); });
}

void BootSplash::watchRepository(QFuture<void> opening) {
    auto* watcher = new QFutureWatcher<void>(this);
    connect(watcher, &QFutureWatcher<void>::finished, this, [this, watcher] {
        watcher->deleteLater();
        repositoryLoaded();
    });
    watcher->setFuture(opening);
}

void BootSplash::tryDismiss() {
    if (!_visible || !_opaque || !_minimumElapsed || !_repositoryReady) return;
    _opaque = false;
    _opacity = new QGraphicsOpacityEffect(this);
    _opacity->setOpacity(1.0);
    setGraphicsEffect(_opacity);
    _fade->start();
    emit fadeStarted();
    _fadeTimer = _timers.singleShot(kFadeMs, [this] { leave(); });
}

void BootSplash::leave() {
    _visible = false;
    _fade->stop();
    hide();
    emit gone();
}

void BootSplash::paintEvent(QPaintEvent*) {
    const VellisTheme theme = Theme::of(this);
    QPainter painter(this);
    painter.fillRect(rect(), theme.colors.paper);
    if (_image.isNull()) return;
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF target((width() - kImageSize) / 2.0, (height() - kImageSize) / 2.0, kImageSize, kImageSize);
    painter.drawImage(target, _image);
}

bool BootSplash::event(QEvent* event) {
    switch (event->type()) {
        // Nothing beneath the splash can be reached while it is there, fading included.
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::Wheel:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
            event->accept();
            return true;
        default:
            return QWidget::event(event);
    }
}

bool BootSplash::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget()) {
        if (event->type() == QEvent::Resize) setGeometry(parentWidget()->rect());
        // Views added later must not end up above the splash.
        if (event->type() == QEvent::ChildAdded && _visible) raise();
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace vellis
