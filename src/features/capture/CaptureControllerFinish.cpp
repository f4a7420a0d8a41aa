// The end of a capture: the done and error finishes, the clean-up of a failed placeholder and the
// notifications of a capture finished while away.
#include "features/capture/CaptureController.h"

#include "base/framework/AppPaths.h"
#include "base/framework/ProviderContainer.h"
#include "base/framework/RunDetached.h"
#include "core/data/notes/NoteRepository.h"
#include "core/data/notes/TrashRepository.h"
#include "core/pipeline/audio/AudioTexts.h"
#include "core/pipeline/audio/PendingSourceAudio.h"
#include "features/capture/CaptureTexts.h"
#include "features/capture/bridges/ProcessingService.h"
#include "features/capture/notifications/CaptureNotifications.h"

#include <QFile>

namespace vellis {

namespace {

QCoro::Task<> showReady(std::shared_ptr<CaptureNotifications> notifications, QString title) {
    co_await notifications->showReady(std::move(title));
}

QCoro::Task<> showFailed(std::shared_ptr<CaptureNotifications> notifications) {
    co_await notifications->showFailed();
}

}  // namespace

void CaptureController::finishDone(const std::optional<QString>& noteId, const QString& title) {
    releaseModels();
    releaseExtractedTemp();
    dropQueue();
    update({.stage = CaptureStage::done, .savedNoteId = noteId, .clearActiveNote = true});
    _noteId.reset();
    if (_backgrounded && _container) {
        runDetached(ProcessingService::stop());
        runDetached(showReady(_container->read(captureNotificationsProvider), title));
    }
}

void CaptureController::finishError(const QString& message, const std::optional<QString>& title) {
    releaseModels();
    releaseExtractedTemp();
    dropQueue();
    const std::optional<QString> placeholder = _createdNote ? _noteId : std::nullopt;
    update({.stage = CaptureStage::error, .error = message, .errorTitle = title, .clearActiveNote = true});
    _noteId.reset();
    _createdNote = false;
    if (_backgrounded && _container) {
        runDetached(ProcessingService::stop());
        runDetached(showFailed(_container->read(captureNotificationsProvider)));
    }
    if (placeholder) runDetached(cleanUpPlaceholder(*placeholder));
}

QCoro::Task<> CaptureController::cleanUpPlaceholder(QString noteId) {
    auto self = shared_from_this();
    try {
        const std::shared_ptr<NoteRepository> repository = co_await noteRepository();
        // Both before the first wait on the database: once the capture has ended, the program (or a
        // test) may be closing, and a store asked for after that would be opened anew and left behind.
        const std::shared_ptr<TrashRepository> trash = co_await trashRepository();
        const std::optional<Note> note = co_await repository->getNote(noteId);
        // A note with a transcript stays as it is: pending, ready to be finished from it.
        if (!note || !note->rawTranscript.value_or(QString()).trimmed().isEmpty()) co_return;
        const QString appData = appDataDir();
        if (note->audioPath && resolveKeptAudioPath(*note->audioPath, appData)) {
            NoteUpdate saved;
            saved.title = audio_texts::voiceNoteTitle();
            saved.pending = true;
            saved.blocks = QList<NoteBlock>{
                NoteBlock{.type = NoteBlockType::paragraph, .text = capturetexts::failedWithRecordingBody}};
            co_await repository->updateNote(noteId, saved);
            co_return;
        }
        // Its raw audio is still waiting in the pending folder: the next start makes it the
        // note's recording, so the note stays.
        if (QFile::exists(pendingSourcePath(appData, noteId))) co_return;
        co_await trash->deleteNote(noteId);
        if (note->audioPath && isKeptAudioPath(*note->audioPath, appData))
            co_await deleteFileQuietly(note->audioPath);
    } catch (...) {
    }
}

QCoro::Task<> CaptureController::deleteFileQuietly(std::optional<QString> path) {
    if (path && !path->isEmpty() && QFile::exists(*path)) QFile::remove(*path);
    co_return;
}

}  // namespace vellis
