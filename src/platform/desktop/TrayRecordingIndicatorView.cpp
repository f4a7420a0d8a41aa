#include "platform/desktop/TrayRecordingIndicatorView.h"

#include "platform/desktop/DesktopTexts.h"

#include <QAction>
#include <QMenu>
#include <QPainter>
#include <QPixmap>

namespace vellis {
namespace {

// A filled dot: red while recording, grey while paused, as recorders usually show it.
QIcon dot(const QColor& colour) {
    QPixmap pixmap(64, 64);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawEllipse(QRectF(8, 8, 48, 48));
    return QIcon(pixmap);
}

}  // namespace

TrayRecordingIndicatorView::TrayRecordingIndicatorView()
    : _menu(std::make_unique<QMenu>()),
      _recordingIcon(dot(QColor(0xd9, 0x3b, 0x30))),
      _pausedIcon(dot(QColor(0x8a, 0x8a, 0x8a))) {
    _open = _menu->addAction(desktoptexts::indicatorOpen);
    _pauseResume = _menu->addAction(desktoptexts::indicatorPause);
    _stop = _menu->addAction(desktoptexts::indicatorStop);
    connect(_open, &QAction::triggered, this, [this] { act(QStringLiteral("open")); });
    connect(_pauseResume, &QAction::triggered, this,
            [this] { act(_paused ? QStringLiteral("resume") : QStringLiteral("pause")); });
    connect(_stop, &QAction::triggered, this, [this] { act(QStringLiteral("stop")); });
    connect(&_tray, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger) act(QStringLiteral("open"));
    });
    _tray.setContextMenu(_menu.get());
    _tray.setIcon(_recordingIcon);
}

TrayRecordingIndicatorView::~TrayRecordingIndicatorView() {
    _tray.hide();
    _tray.setContextMenu(nullptr);
}

void TrayRecordingIndicatorView::show(const QString& text, bool paused) {
    _paused = paused;
    _tray.setIcon(paused ? _pausedIcon : _recordingIcon);
    _tray.setToolTip(text);
    _pauseResume->setText(paused ? desktoptexts::indicatorResume : desktoptexts::indicatorPause);
    _tray.show();
}

void TrayRecordingIndicatorView::hide() {
    _tray.hide();
}

void TrayRecordingIndicatorView::act(const QString& action) {
    if (onAction) onAction(action);
}

}  // namespace vellis
