#pragma once

#include "platform/player/AudioBackend.h"
#include "platform/player/PendingLoad.h"

#include <QStringList>

#include <memory>
#include <optional>

namespace vellis::testing {

// A player without sound. A load suspends until the test settles it, or on its own after a real
// timer when `autoLoadMs` is set, as the platform player answers later, never at once. play,
// pause and seek report back through the signals as the platform player does; the test fires
// durations, positions and the end itself.
class FakeAudioBackend : public AudioBackend {
public:
    ~FakeAudioBackend() override;

    QCoro::Task<> load(const QString& path) override;
    void play() override;
    void pause() override;
    void seek(Millis position) override;
    void setSpeed(double speed) override;
    void stop() override;

    // Settles the oldest unsettled load still waiting.
    void finishLoad();
    void failLoad(const QString& message);

    // Reports as the platform player would.
    void reportDuration(Millis duration) { emit durationChanged(duration); }
    void reportPosition(Millis position) { emit positionChanged(position); }
    void reportEnd();

    std::optional<int> autoLoadMs = 5;
    bool failStop = false;
    // Some platform players report a replaced load as an error rather than an interruption.
    bool replacedLoadsFail = false;
    bool confirmSeeks = true;  // report the new position back at once
    QStringList loads;
    int plays = 0;
    int pauses = 0;
    int stops = 0;
    QList<Millis> seeks;
    QList<double> speeds;
    bool isPlaying = false;
    std::shared_ptr<bool> destroyed;

private:
    void settle(const std::shared_ptr<PendingLoad>& load, bool interrupted, std::optional<QString> error);

    std::shared_ptr<PendingLoad> _pending;
    bool _loaded = false;
};

}  // namespace vellis::testing
