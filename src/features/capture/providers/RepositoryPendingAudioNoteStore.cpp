#include "features/capture/providers/RepositoryPendingAudioNoteStore.h"

#include "core/data/notes/NoteRepository.h"
#include "core/pipeline/audio/PendingSourceAudio.h"
#include "features/capture/CaptureTexts.h"

namespace vellis {

QCoro::Task<std::optional<PendingAudioNote>> RepositoryPendingAudioNoteStore::findNote(QString noteId) {
    const std::optional<Note> note = co_await _repository.getNote(noteId);
    if (!note) co_return std::nullopt;
    co_return PendingAudioNote{
        .isPending = note->pending,
        .hasAudio = note->audioPath.has_value() && !note->audioPath->isEmpty(),
    };
}

QCoro::Task<> RepositoryPendingAudioNoteStore::attachRecording(QString noteId, QString title,
                                                               QString audioPath, qint64 durationMs) {
    NoteUpdate update;
    update.title = std::move(title);
    update.audioPath = std::move(audioPath);
    update.audioDurationMs = durationMs;
    update.blocks = QList<NoteBlock>{
        NoteBlock{.type = NoteBlockType::paragraph, .text = capturetexts::recoveredRecordingBody}};
    return _repository.updateNote(std::move(noteId), std::move(update));
}

QCoro::Task<> recoverPendingRecordings(NoteRepository& repository, QString appDataDir, const Clock& clock) {
    RepositoryPendingAudioNoteStore notes(repository);
    co_await recoverPendingSourceAudio(notes, std::move(appDataDir), clock);
}

}  // namespace vellis
