#pragma once

#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

namespace vellis {

// What start-up recovery of cut-short recordings needs to know about a note.
struct PendingAudioNote {
    bool isPending = false;
    bool hasAudio = false;
};

// The part of the note repository that recovery of cut-short recordings uses. Failures are
// thrown; a missing note is no failure.
class PendingAudioNoteStore {
public:
    virtual ~PendingAudioNoteStore() = default;
    virtual QCoro::Task<std::optional<PendingAudioNote>> findNote(QString noteId) = 0;
    // Gives the note its title, recording and duration; the note stays pending.
    virtual QCoro::Task<> attachRecording(QString noteId, QString title, QString audioPath,
                                          qint64 durationMs) = 0;
};

}  // namespace vellis
