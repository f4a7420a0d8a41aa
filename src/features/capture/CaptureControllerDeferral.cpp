// Saving a recording to be processed later ("Save for later"), while it records or while it is
// being processed.
#include "features/capture/CaptureController.h"

#include "base/framework/RunDetached.h"
#include "core/data/notes/NoteRepository.h"
#include "core/pipeline/audio/TranscriptStitcher.h"
#include "features/capture/CaptureFailures.h"
#include "features/capture/CaptureTexts.h"
#include "features/capture/bridges/ProcessingService.h"
#include "features/capture/recording/DeferredNoteTitle.h"

namespace vellis {

QCoro::Task<> CaptureController::deferProcessing() {
    auto self = shared_from_this();
    if (!_createdNote) co_return;
    if (isRecording()) {
        // The stop sequence sees the request once the recorder has stopped.
        _deferRequested = true;
        co_await stop();
        co_return;
    }
    if (!isProcessing()) co_return;
    // Abandons the running sequence; a recording it is still making joins the note when done.
    const quint64 generation = _generation.next();
    cancelCloud();
    _backgrounded = false;
    runDetached(ProcessingService::stop());
    co_await cancel();
    try {
        co_await persistDeferred(generation);
    } catch (...) {
        if (!isStale(generation))
            finishError(wrapFailure(capturetexts::processingFailed, std::current_exception()));
    }
}

QCoro::Task<> CaptureController::saveDeferred(StopRun& run) {
    auto self = shared_from_this();
    update({.stage = CaptureStage::saving});
    co_await finalizeInto(run);
    if (isStale(run.generation)) {
        co_await settleAbandoned(run);
        co_return;
    }
    co_await keepRecordingOnNote(run);
    co_await persistDeferred(run.generation);
}

QCoro::Task<> CaptureController::persistDeferred(quint64 generation) {
    auto self = shared_from_this();
    if (isStale(generation)) co_return;
    const QString title = deferredNoteTitle(_clock.nowLocal());
    if (const std::optional<QString> noteId = _noteId) {
        NoteUpdate saved;
        saved.title = title;
        saved.pending = true;
        saved.blocks = QList<NoteBlock>{
            NoteBlock{.type = NoteBlockType::paragraph, .text = capturetexts::savedForLaterBody}};
        // Without a recording the words heard so far are all there is to finish the note from,
        // and a note holding them is not dropped as an empty placeholder at the next start.
        if (!_noteHasRecording && _stitcher) {
            const QString transcript = _stitcher->text().trimmed();
            if (!transcript.isEmpty()) saved.rawTranscript = transcript;
        }
        const std::shared_ptr<NoteRepository> repository = co_await noteRepository();
        if (isStale(generation)) co_return;
        co_await repository->updateNote(*noteId, saved);
        if (isStale(generation)) co_return;
    }
    _deferRequested = false;
    finishDone(_noteId, title);
}

}  // namespace vellis
