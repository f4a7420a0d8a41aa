#pragma once

#include "base/framework/EventLog.h"
#include "base/framework/StateHolder.h"
#include "features/notes/player/AudioPlayerState.h"
#include "platform/player/AudioBackend.h"
#include "platform/player/NowPlayingSink.h"
#include "platform/player/PlayerArtwork.h"

#include <QCoro/QCoroTask>

#include <array>
#include <memory>
#include <optional>

namespace vellis {

// The application-wide player: plays the kept recording of one note at a time and publishes
// what it does, to its views and to the system's now-playing display, whose media controls it
// obeys. What the platform player does on its own reaches the state only through its signals;
// they are ignored while no note is loaded.
class AudioPlayerController : public StateHolder<AudioPlayerState>,
                              public NowPlayingControls,
                              public std::enable_shared_from_this<AudioPlayerController> {
public:
    using Millis = std::chrono::milliseconds;
    static constexpr std::array<double, 5> speedCycle{1.0, 1.25, 1.5, 2.0, 0.75};

    AudioPlayerController(std::unique_ptr<AudioBackend> backend, std::shared_ptr<NowPlayingSink> nowPlaying,
                          std::shared_ptr<PlayerArtwork> artwork, EventLog& log = EventLog::shared());
    ~AudioPlayerController() override;

    // Plays the note's recording: the same note and path only resume; anything else loads from
    // the start. False only when playback could not start, which is logged once and closes the
    // player; a load overtaken by a newer one answers true and leaves the newer state alone.
    QCoro::Task<bool> playNote(QString noteId, QString title, QString path);
    // Pauses while playing; otherwise plays, from the start when at the end.
    void togglePlay() override;
    // Clamped to the recording; published before the player confirms it.
    void seek(Millis target) override;
    void seekBy(Millis delta);
    void cycleSpeed();
    void setExpanded(bool expanded);
    // Back to the closed state (speed and expansion too), then stops the player.
    QCoro::Task<> close();

private:
    // The system's media controls ask these besides the bars' own commands.
    void play() override;
    void pause() override;
    void stop() override;
    void setRate(double rate) override;
    Millis position() const override;

    void closeNow();
    bool holds(const QString& noteId, const QString& path) const;
    NowPlayingState nowPlayingState() const;

    std::unique_ptr<AudioBackend> _backend;
    std::shared_ptr<NowPlayingSink> _nowPlaying;
    std::shared_ptr<PlayerArtwork> _artwork;
    std::optional<QUrl> _artworkUrl;  // of the loaded recording's now-playing item
    EventLog& _log;
    quint64 _loadToken = 0;
};

}  // namespace vellis
