// Imports on the cloud road: the kept copy that is uploaded, the service's length and size limits,
// and finishing on the device what the cloud refused.
#include "features/capture/CaptureController.h"

#include "base/framework/AppPaths.h"
#include "core/data/notes/NoteRepository.h"
#include "core/pipeline/audio/ImportedMedia.h"
#include "core/pipeline/audio/PendingSourceAudio.h"
#include "features/capture/CaptureFailures.h"
#include "features/capture/CaptureTexts.h"

#include <QFileInfo>

namespace vellis {

namespace {

constexpr qint64 kCloudMaxDurationMs = 21'600'000;  // 6 hours
constexpr qint64 kCloudMaxBytes = 134'217'728;      // 128 MiB

qint64 fileLengthQuietly(const QString& path) {
    const QFileInfo file(path);
    return file.isFile() ? file.size() : 0;
}

}  // namespace

QCoro::Task<> CaptureController::importViaCloud(ImportRun& run) {
    auto self = shared_from_this();
    update({.stage = CaptureStage::uploading, .shapedDraft = QString()});
    QString uploadPath = run.path;
    qint64 knownDurationMs = 0;
    if (!run.redoNoteId) {
        run.keptCopy = co_await copyImportedAudioFile(run.path);
        // Abandoned here, the import's own ending settles the copy: only a discard deletes it.
        if (isStale(run.generation)) co_return;
        co_await keepImportedCopy(run);
        if (isStale(run.generation)) co_return;
        // Without a copy the person's own file is uploaded, and never deleted afterwards.
        if (run.keptCopy) {
            uploadPath = *run.keptCopy;
            _cloudOwnedAudio = run.keptCopy;
        }
    } else {
        knownDurationMs = run.knownDurationMs.value_or(0);
    }
    if (isStale(run.generation)) co_return;

    qint64 durationMs = knownDurationMs;
    if (durationMs < 1) {
        // Only the limit uses it: a length that cannot be read is not refused.
        const std::optional<qint64> probed = co_await probeAudioDurationMs(uploadPath);
        durationMs = probed.value_or(0);
    }
    if (isStale(run.generation)) co_return;
    if (durationMs > kCloudMaxDurationMs) {
        signalImportTooLong();
        co_return;
    }
    const qint64 size = fileLengthQuietly(uploadPath);
    if (size > kCloudMaxBytes) {
        signalImportTooLarge();
        co_return;
    }
    // A new import sends no length: the service's statistics give it.
    co_await cloudProcess(knownDurationMs, uploadPath, run.repository, run.generation);
}

void CaptureController::signalImportTooLong() {
    endWithRefusal({.error = capturetexts::importTooLong, .importTooLong = true});
}

void CaptureController::signalImportTooLarge() {
    endWithRefusal({.error = capturetexts::importTooLarge, .importTooLarge = true});
}

QCoro::Task<> CaptureController::retryImportOnDevice() {
    auto self = shared_from_this();
    const std::optional<QString> noteId = _noteId;
    if (!noteId) co_return;
    const quint64 generation = _generation.current();
    std::optional<QString> path;
    try {
        const std::shared_ptr<NoteRepository> repository = co_await noteRepository();
        const std::optional<Note> note = co_await repository->getNote(*noteId);
        // The recording may have come from another device: only the app's audio folders count.
        if (note) path = localAudioPathFor(note->audioPath, note->audioBackupId, appDataDir());
    } catch (...) {
        if (!isStale(generation))
            finishError(wrapFailure(capturetexts::couldNotImportAudio, std::current_exception()));
        co_return;
    }
    if (isStale(generation)) co_return;
    if (!path) {
        finishError(capturetexts::noAudioToProcess);
        co_return;
    }
    co_await importAudio(*path, noteId, AudioImportOptions{.forceLocal = true});
}

}  // namespace vellis
