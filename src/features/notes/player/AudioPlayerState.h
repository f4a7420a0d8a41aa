#pragma once

#include <QString>

#include <chrono>
#include <optional>

namespace vellis {

// The one audio player as the rest of the program sees it. A default value is the closed player:
// nothing loaded, not playing, the mini bar, normal speed. Only playing a note and closing change
// id, title and path.
struct AudioPlayerState {
    std::optional<QString> id;  // the note whose recording is loaded
    QString title;
    QString path;
    bool playing = false;
    std::chrono::milliseconds position{0};
    std::chrono::milliseconds duration{0};  // 0 until the player knows it
    bool expanded = false;                  // the full controls instead of the mini bar
    double speed = 1.0;

    bool operator==(const AudioPlayerState&) const = default;

    AudioPlayerState withPlaying(bool value) const {
        AudioPlayerState copy = *this;
        copy.playing = value;
        return copy;
    }
    AudioPlayerState withPosition(std::chrono::milliseconds value) const {
        AudioPlayerState copy = *this;
        copy.position = value;
        return copy;
    }
    AudioPlayerState withDuration(std::chrono::milliseconds value) const {
        AudioPlayerState copy = *this;
        copy.duration = value;
        return copy;
    }
    AudioPlayerState withExpanded(bool value) const {
        AudioPlayerState copy = *this;
        copy.expanded = value;
        return copy;
    }
    AudioPlayerState withSpeed(double value) const {
        AudioPlayerState copy = *this;
        copy.speed = value;
        return copy;
    }
};

}  // namespace vellis
