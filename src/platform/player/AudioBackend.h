#pragma once

#include "base/framework/VellisError.h"

#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <chrono>

namespace vellis {

// A recording that cannot be opened or played; the message says why.
VELLIS_DECLARE_ERROR(AudioPlaybackError, VellisError);
// A load that a newer load replaced before it finished; not a failure of the recording.
VELLIS_DECLARE_ERROR(AudioLoadInterrupted, VellisError);

// The platform player one recording at a time goes through. What it does on its own (reaching
// the end, commands from outside the window) reaches its owner only through the signals, which
// are delivered on the thread that owns it.
class AudioBackend : public QObject {
    Q_OBJECT
public:
    using Millis = std::chrono::milliseconds;

    // Opens the local file as the only source and resumes once it can play. Throws
    // AudioLoadInterrupted when a newer load replaces this one first, AudioPlaybackError when the
    // file cannot be opened or decoded.
    virtual QCoro::Task<> load(const QString& path) = 0;
    virtual void play() = 0;
    virtual void pause() = 0;
    virtual void seek(Millis position) = 0;
    virtual void setSpeed(double speed) = 0;
    // Stops and lets go of the source; an unfinished load is interrupted.
    virtual void stop() = 0;

signals:
    void playingChanged(bool playing);
    void positionChanged(std::chrono::milliseconds position);
    // Only known lengths are reported.
    void durationChanged(std::chrono::milliseconds duration);
    // Playback reached the end of the source.
    void completed();
};

}  // namespace vellis
