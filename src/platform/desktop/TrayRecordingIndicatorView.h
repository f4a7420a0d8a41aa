#pragma once

#include "platform/desktop/RecordingIndicator.h"

#include <QIcon>
#include <QObject>
#include <QSystemTrayIcon>

#include <memory>

class QAction;
class QMenu;

namespace vellis {

// The recording indicator as a tray item: a status notifier item where the desktop has one, the
// older tray elsewhere. Its tooltip says how long the recording runs; its menu opens the program,
// pauses or resumes, and stops; a click opens the program.
class TrayRecordingIndicatorView final : public QObject, public RecordingIndicatorView {
    Q_OBJECT
public:
    TrayRecordingIndicatorView();
    ~TrayRecordingIndicatorView() override;

    void show(const QString& text, bool paused) override;
    void hide() override;

    // What the desktop is given, for tests.
    const QSystemTrayIcon& trayItem() const { return _tray; }
    QAction* openAction() const { return _open; }
    QAction* pauseResumeAction() const { return _pauseResume; }
    QAction* stopAction() const { return _stop; }

private:
    void act(const QString& action);

    std::unique_ptr<QMenu> _menu;
    QSystemTrayIcon _tray;
    QAction* _open = nullptr;
    QAction* _pauseResume = nullptr;
    QAction* _stop = nullptr;
    QIcon _recordingIcon;
    QIcon _pausedIcon;
    bool _paused = false;
};

}  // namespace vellis
