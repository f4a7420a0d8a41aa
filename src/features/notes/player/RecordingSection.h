#pragma once

#include "core/data/model/Note.h"
#include "features/notes/player/AudioPlayerController.h"
#include "features/notes/player/RecordingSources.h"

#include <QWidget>

#include <memory>
#include <optional>

namespace vellis {

class PlayerIconButton;
class PlainTextBlock;
class RecordingPill;

// The row under a note's title that plays its kept recording, or downloads it from the backup
// first, and explains with the cloud-off icon why a kept recording is not backed up. It shows
// nothing for a note without a recording.
class RecordingSection : public QWidget {
    Q_OBJECT
public:
    RecordingSection(Note note, std::shared_ptr<AudioPlayerController> player, RecordingSources sources,
                     QWidget* parent = nullptr);

    // Follows the reading pane to another note, or to a new state of this one.
    void setNote(Note note);

    // What the section knows of the note's recording.
    struct State {
        std::optional<QString> localPath;
        std::optional<qint64> fileBytes;
        bool resolved = false;
        bool downloading = false;
        bool downloadFailed = false;
        bool operator==(const State&) const = default;
    };
    const State& state() const { return _state; }

    RecordingPill* pill() const { return _pill; }
    PlayerIconButton* cloudOffButton() const { return _cloudOff; }
    PlainTextBlock* retryText() const { return _retry; }
    std::optional<AudioBackupSkipReason> skipReason() const;

private:
    void resolve();
    void render();
    void onPill();
    QCoro::Task<> playFrom(QString path);
    QCoro::Task<> download();
    QCoro::Task<> explainSkip(AudioBackupSkipReason reason);

    Note _note;
    std::shared_ptr<AudioPlayerController> _player;
    RecordingSources _sources;
    State _state;
    RecordingPill* _pill;
    PlayerIconButton* _cloudOff;
    PlainTextBlock* _retry;
};

}  // namespace vellis
