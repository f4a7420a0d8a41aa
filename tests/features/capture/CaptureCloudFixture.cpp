/*
 * Sets up a capture controller whose cloud requests are answered by scripted steps, and notes down
 * what the capture goes through. The constructor signs in, switches cloud processing on and
 * listens to the controller; the script builders make the usual successful runs. Tests queue their
 * scripts first, then record or import, then compare the collected stages, drafts and states.
 * Those lists are emptied before processing starts, so they describe the latest run.
 */
#include "CaptureCloudFixture.h"

#include "base/framework/AppPaths.h"
#include "core/pipeline/audio/PendingSourceAudio.h"
#include "features/account/providers/AccountProviders.h"
#include "features/capture/CloudConsent.h"
#include "features/capture/providers/CloudProcessingProvider.h"

#include <QDir>

namespace vellis::testing {

QStringList textsOf(const QList<NoteBlock>& blocks) {
    QStringList texts;
    for (const NoteBlock& block : blocks) texts << block.text;
    return texts;
}

CaptureCloudFixture::CaptureCloudFixture() {
    container->read(accountControllerProvider)->set(AccountState{AccountStatus::signedIn, "a@b.c"});
    settings().setCloudProcessingEnabled(true);
    setCloudConsented(*preferences);
    container->overrideWith(cloudProcessingProvider, std::static_pointer_cast<CloudProcessing>(cloud));
    QObject::connect(capture.get(), &StateNotifier::changed, [this] {
        const CaptureState& state = capture->state();
        states.append(state);
        // Many changes happen within one stage, so a stage is added only when it differs from the
        // last one: uploading, uploading, transcribing gives two entries. Drafts are thinned the
        // same way and empty ones left out, while states keeps each change.
        if (stages.isEmpty() || stages.back() != state.stage) stages.append(state.stage);
        if (!state.shapedDraft.isEmpty() && (drafts.isEmpty() || drafts.back() != state.shapedDraft))
            drafts.append(state.shapedDraft);
    });
}

QList<CloudStep> CaptureCloudFixture::transcribing(const QString& transcript, qint64 bytes,
                                                   std::optional<nlohmann::ordered_json> stats) {
    CloudProcessingResult result;
    result.stats = std::move(stats);
    // With 4,000 bytes the progress reads 1,000 of 4,000, then 4,000 of 4,000. The second chunk
    // holds the whole transcript so far, not just its new words: "we", then "we planned the week".
    return {CloudStep::upload(bytes / 4, bytes),
            CloudStep::upload(bytes, bytes),
            CloudStep::status("transcribing"),
            CloudStep::chunk(0, 2, transcript.section(' ', 0, 0)),
            CloudStep::chunk(1, 2, transcript),
            CloudStep::transcript(transcript),
            CloudStep::done(result)};
}

QList<CloudStep> CaptureCloudFixture::structuring(const QStringList& pieces, const QString& summary,
                                                  std::optional<nlohmann::ordered_json> stats) {
    QList<CloudStep> steps;
    // Without pieces the run consists of the done step alone.
    for (const QString& piece : pieces) steps.append(CloudStep::token(piece));
    CloudProcessingResult result;
    result.summary = summary;
    result.stats = std::move(stats);
    steps.append(CloudStep::done(result));
    return steps;
}

QString CaptureCloudFixture::recordAndStop() {
    script->chunks = chunksOf(voicedPcm(2));
    begin();
    deliverAll();
    const QString id = capture->state().activeNoteId.value_or(QString());
    // Forgets the recording phase, so the lists start with what stop() sets off. The id is taken
    // before that.
    stages.clear();
    drafts.clear();
    states.clear();
    stop();
    return id;
}

void CaptureCloudFixture::import(const QString& path, std::optional<QString> redoNoteId,
                                 AudioImportOptions options) {
    // Emptied before the import, so a test that imports in a loop sees the latest round alone. An
    // empty path together with a note id asks for that note's own recording.
    stages.clear();
    drafts.clear();
    states.clear();
    runTask(capture->importAudio(path, std::move(redoNoteId), options));
}

QString CaptureCloudFixture::storedNote(const QString& title, bool pending, std::optional<QString> transcript,
                                        bool withRecording, std::optional<qint64> audioDurationMs) {
    const QString notebook = runTask(store->repositories.notebooks->getNotebooks()).front().id;
    const QString id = runTask(store->repositories.notes->createNote(
        notebook, std::nullopt, title, NoteStyle::outline,
        {NoteBlock{.type = NoteBlockType::paragraph, .text = "old body"}},
        NewNoteOptions{.rawTranscript = transcript, .pending = pending}));
    if (withRecording) {
        QDir().mkpath(keptAudioDir(appDataDir()));
        // The file is named after the note, so the note has to exist first and gets its path in a
        // second write. The content is filler, not decodable audio; the length is simply stored
        // beside it.
        const QString recording = keptAudioDir(appDataDir()) + "/" + id + ".m4a";
        writeFileBytes(recording, QByteArray(2'000, 'a'));
        runTask(store->repositories.notes->updateNote(
            id, NoteUpdate{.audioPath = recording, .audioDurationMs = audioDurationMs}));
    }
    return id;
}

}  // namespace vellis::testing
