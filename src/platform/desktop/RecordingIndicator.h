#pragma once

#include "base/framework/Clock.h"
#include "base/framework/EventLog.h"
#include "base/framework/TimerFactory.h"

#include <QString>

#include <functional>
#include <memory>

namespace vellis {

// What shows the recording indicator on the desktop (a tray item). It shows a line of text and
// offers open, pause or resume, and stop; what the user picks comes back through onAction.
class RecordingIndicatorView {
public:
    virtual ~RecordingIndicatorView() = default;
    // Shows the indicator, or brings a shown one up to date.
    virtual void show(const QString& text, bool paused) = 0;
    virtual void hide() = 0;

    // "open", "pause", "resume" or "stop".
    std::function<void(const QString& action)> onAction;
};

// The host's recording indicator: shown from "start" to "stop" of the recording channel, with the
// elapsed recording time counted on between the program's updates, and the user's actions on it
// sent back into the program as the channel's incoming "action" calls.
class RecordingIndicator {
public:
    RecordingIndicator(std::unique_ptr<RecordingIndicatorView> view, const Clock& clock, TimerFactory& timers,
                       EventLog& log = EventLog::shared());

    void start(bool paused, qint64 elapsedMs);
    void update(bool paused, qint64 elapsedMs);
    void stop();

    bool isShown() const { return _shown; }
    // The indicator's text for a recording at that point: "Recording 1:05", "Paused 1:02:03".
    static QString textFor(bool paused, qint64 elapsedMs);

private:
    void refresh();
    void sendAction(const QString& action);

    std::unique_ptr<RecordingIndicatorView> _view;
    const Clock& _clock;
    TimerFactory& _timers;
    EventLog& _log;
    std::unique_ptr<Timer> _tick;
    bool _shown = false;
    bool _paused = false;
    qint64 _elapsedMs = 0;
    qint64 _since = 0;  // clock time of the last start or update
};

}  // namespace vellis
