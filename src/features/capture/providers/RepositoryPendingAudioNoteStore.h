#pragma once

#include "core/pipeline/audio/PendingAudioNoteStore.h"

#include <QCoro/QCoroTask>

namespace vellis {

class Clock;
class NoteRepository;

// Start-up recovery of cut-short recordings over the note repository: a note counts when
// getNote finds it (live, not in the trash), and the recording is attached with updateNote,
// which writes the note row in one transaction and keeps the note pending. The note's body, still
// the placeholder of the recording or of its processing, then says that the recording was
// recovered and how to generate the note from it.
class RepositoryPendingAudioNoteStore final : public PendingAudioNoteStore {
public:
    explicit RepositoryPendingAudioNoteStore(NoteRepository& repository) : _repository(repository) {}

    QCoro::Task<std::optional<PendingAudioNote>> findNote(QString noteId) override;
    QCoro::Task<> attachRecording(QString noteId, QString title, QString audioPath,
                                  qint64 durationMs) override;

private:
    NoteRepository& _repository;
};

// Turns the raw audio that recordings cut short left in the application's pending folder into
// recordings of their notes. Never fails.
QCoro::Task<> recoverPendingRecordings(NoteRepository& repository, QString appDataDir, const Clock& clock);

}  // namespace vellis
