#pragma once

#include <QString>
#include <QUrl>

#include <chrono>
#include <optional>

namespace vellis {

// What the system's now-playing display shows for the loaded recording.
struct NowPlayingItem {
    QString id;  // the note's id
    QString title;
    QString album;
    std::optional<QUrl> artwork;  // a file address

    bool operator==(const NowPlayingItem&) const = default;
};

// The player as the display shows it. The position is not part of it: it moves all the time, so
// the display asks for it when someone looks (NowPlayingControls::position).
struct NowPlayingState {
    std::optional<NowPlayingItem> item;  // absent while nothing is loaded
    bool playing = false;
    std::chrono::milliseconds duration{0};  // 0 while the length is unknown
    double rate = 1.0;
    double minimumRate = 1.0;
    double maximumRate = 1.0;

    bool operator==(const NowPlayingState&) const = default;
};

// What the system's media controls ask of the player, on the thread that owns it. A command that
// makes no sense in the player's state (play with nothing loaded) does nothing.
class NowPlayingControls {
public:
    using Millis = std::chrono::milliseconds;

    virtual void play() = 0;
    virtual void pause() = 0;
    virtual void togglePlay() = 0;
    // Back to the start, paused; the recording stays loaded.
    virtual void stop() = 0;
    // Clamped to the recording.
    virtual void seek(Millis position) = 0;
    // A rate outside the state's range is ignored.
    virtual void setRate(double rate) = 0;
    virtual Millis position() const = 0;

protected:
    ~NowPlayingControls() = default;
};

// The system's now-playing display and media controls. The standard sink has none: it shows
// nothing and sends no commands.
class NowPlayingSink {
public:
    virtual ~NowPlayingSink() = default;

    // The player the display's commands go to, one at a time; a player leaves by detaching
    // itself, which changes nothing when another one has been attached since.
    virtual void attach(NowPlayingControls& controls) { (void)controls; }
    virtual void detach(NowPlayingControls& controls) { (void)controls; }
    // Called on every change of the player, so the same state often comes again.
    virtual void publish(const NowPlayingState& state) { (void)state; }
    // The position jumped (a seek, or the rewind at the end) rather than moved on by playing.
    virtual void seeked(std::chrono::milliseconds position) { (void)position; }
};

}  // namespace vellis
