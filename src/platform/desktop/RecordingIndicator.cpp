#include "platform/desktop/RecordingIndicator.h"

#include "base/framework/RunDetached.h"
#include "platform/channels/ChannelErrors.h"
#include "platform/channels/ChannelMessenger.h"
#include "platform/channels/ChannelNames.h"
#include "platform/desktop/DesktopTexts.h"

#include <QVariantMap>

namespace vellis {
namespace {

QCoro::Task<> sendIn(QString action) {
    try {
        co_await ChannelMessenger::sendIncoming(
            QString::fromLatin1(channels::recording),
            MethodCall{QStringLiteral("action"), QVariantMap{{QStringLiteral("action"), action}}});
    } catch (const MissingImplementationError&) {
        // The program listens to nothing on the channel yet: the action has no one to reach.
    }
}

}  // namespace

RecordingIndicator::RecordingIndicator(std::unique_ptr<RecordingIndicatorView> view, const Clock& clock,
                                       TimerFactory& timers, EventLog& log)
    : _view(std::move(view)), _clock(clock), _timers(timers), _log(log) {
    _view->onAction = [this](const QString& action) { sendAction(action); };
}

void RecordingIndicator::start(bool paused, qint64 elapsedMs) {
    _shown = true;
    update(paused, elapsedMs);
}

void RecordingIndicator::update(bool paused, qint64 elapsedMs) {
    // An update after the stop is late news about a recording that has ended.
    if (!_shown) return;
    _paused = paused;
    _elapsedMs = elapsedMs;
    _since = _clock.nowMs();
    _tick.reset();
    if (!paused) _tick = _timers.periodic(1000, [this] { refresh(); });
    refresh();
}

void RecordingIndicator::stop() {
    _tick.reset();
    if (!_shown) return;
    _shown = false;
    _view->hide();
}

void RecordingIndicator::refresh() {
    const qint64 elapsed = _paused ? _elapsedMs : _elapsedMs + std::max<qint64>(0, _clock.nowMs() - _since);
    _view->show(textFor(_paused, elapsed), _paused);
}

void RecordingIndicator::sendAction(const QString& action) {
    runDetached(sendIn(action), _log);
}

QString RecordingIndicator::textFor(bool paused, qint64 elapsedMs) {
    const qint64 seconds = std::max<qint64>(0, elapsedMs) / 1000;
    const qint64 hours = seconds / 3600;
    const QString minutesAndSeconds =
        QStringLiteral("%1:%2")
            .arg(hours > 0 ? QStringLiteral("%1").arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
                           : QString::number(seconds / 60))
            .arg(seconds % 60, 2, 10, QLatin1Char('0'));
    const QString time =
        hours > 0 ? QString::number(hours) + QLatin1Char(':') + minutesAndSeconds : minutesAndSeconds;
    return (paused ? desktoptexts::indicatorPaused : desktoptexts::indicatorRecording) + QLatin1Char(' ') +
           time;
}

}  // namespace vellis
