/*
 * Counts the player's calls and answers them through signals and one pending load, with no media
 * behind it. A waiting load is settled once, by its timer, the test, a newer load, stop or the
 * destructor, and that decides whether the coroutine returns or throws.
 */
#include "FakeAudioBackend.h"

#include <QTimer>

namespace vellis::testing {

FakeAudioBackend::~FakeAudioBackend() {
    if (destroyed) *destroyed = true;
    // Wakes a coroutine that still waits, since nobody could settle its load later.
    if (_pending) settle(_pending, true, std::nullopt);
}

void FakeAudioBackend::settle(const std::shared_ptr<PendingLoad>& load, bool interrupted,
                              std::optional<QString> error) {
    // The first answer wins. A timer that fires after stop finds the load settled and cannot mark
    // it as loaded.
    if (!load || load->settled) return;
    _loaded = !interrupted && !error;
    PendingLoad::settle(load, interrupted, std::move(error));
}

QCoro::Task<> FakeAudioBackend::load(const QString& path) {
    // The replaced load is settled before _pending is overwritten, or its coroutine would wait on.
    if (replacedLoadsFail)
        settle(_pending, false, QStringLiteral("aborted"));
    else
        settle(_pending, true, std::nullopt);
    auto pending = std::make_shared<PendingLoad>();
    _pending = pending;
    _loaded = false;
    isPlaying = false;
    loads << path;
    // The timer holds its own load, so it cannot finish a newer one by mistake.
    if (autoLoadMs)
        QTimer::singleShot(*autoLoadMs, this, [this, pending] { settle(pending, false, std::nullopt); });
    co_await LoadSettled(pending);
    if (pending->interrupted) throw AudioLoadInterrupted(QStringLiteral("interrupted"));
    if (pending->error) throw AudioPlaybackError(*pending->error);
}

void FakeAudioBackend::finishLoad() {
    settle(_pending, false, std::nullopt);
}

void FakeAudioBackend::failLoad(const QString& message) {
    settle(_pending, false, message);
}

void FakeAudioBackend::play() {
    ++plays;
    if (!isPlaying) {
        isPlaying = true;
        emit playingChanged(true);
    }
}

void FakeAudioBackend::pause() {
    ++pauses;
    if (isPlaying) {
        isPlaying = false;
        emit playingChanged(false);
    }
}

void FakeAudioBackend::seek(Millis position) {
    seeks << position;
    if (confirmSeeks) emit positionChanged(position);
}

void FakeAudioBackend::setSpeed(double speed) {
    speeds << speed;
}

void FakeAudioBackend::stop() {
    ++stops;
    settle(_pending, true, std::nullopt);
    if (isPlaying) {
        isPlaying = false;
        emit playingChanged(false);
    }
    // Thrown last, so the stop has taken effect even when it fails.
    if (failStop) throw AudioPlaybackError(QStringLiteral("stop failed"));
}

void FakeAudioBackend::reportEnd() {
    // The platform player stops at the end before it says so.
    if (isPlaying) {
        isPlaying = false;
        emit playingChanged(false);
    }
    emit completed();
}

}  // namespace vellis::testing
