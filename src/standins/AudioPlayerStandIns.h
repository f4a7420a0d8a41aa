#pragma once

// Stand-in for the notes interface's application-wide audio player until it lands: the entry
// capture closes at the start of every recording and import, and the state the root view and the
// capture mini bar watch for a loaded note. It never loads a note, so its state never holds one.
// The real entry of the same name replaces it; callers do not change.

#include "core/framework/Provider.h"
#include "core/framework/StateHolder.h"

#include <QString>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

namespace vellis {

// The player as the rest of the program sees it. A default-constructed value is the initial
// state: no note loaded, not playing, not expanded, at normal speed.
struct AudioPlayerState {
    std::optional<QString> noteId;  // set while a note's recording is loaded for playback
    QString title;
    QString path;
    bool playing = false;
    qint64 positionMs = 0;
    qint64 durationMs = 0;
    bool expanded = false;
    double speed = 1.0;

    bool operator==(const AudioPlayerState&) const = default;
};

class AudioPlayerController : public StateHolder<AudioPlayerState> {
public:
    // Back to the initial state; there is no platform player to stop yet.
    virtual QCoro::Task<> close() {
        setState(AudioPlayerState{});
        co_return;
    }
};

inline const Provider<AudioPlayerController> audioPlayerControllerProvider{
    "audioPlayerController", [](Ref&) { return std::make_shared<AudioPlayerController>(); }};

}  // namespace vellis
