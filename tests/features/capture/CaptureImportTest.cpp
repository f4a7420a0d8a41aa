#include "CaptureControllerFixture.h"
#include "FileModes.h"

#include "MediaFixtures.h"
#include "base/framework/AppPaths.h"
#include "base/framework/EnumNames.h"
#include "base/framework/RunDetached.h"
#include "core/pipeline/audio/PendingSourceAudio.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace vellis::testing {
namespace {

const QString kFailedWithRecordingBody = QStringLiteral(
    "Processing didn’t finish, but your recording is saved. Open the ⋯ menu and click “Generate from audio” "
    "to try again.");

QStringList textsOf(const QList<NoteBlock>& blocks) {
    QStringList texts;
    for (const NoteBlock& block : blocks) texts << block.text;
    return texts;
}

// Audio and video files imported on the device, with the speech fakes and the scripted runtime.
class CaptureImportTest : public CaptureControllerFixture {
protected:
    CaptureImportTest() {
        QObject::connect(capture.get(), &StateNotifier::changed, [this] {
            const CaptureStage stage = capture->state().stage;
            if (stages.isEmpty() || stages.back() != stage) {
                stages.append(stage);
                if (onStage) onStage(stage);
            }
        });
    }

    // Shapes whatever is heard into a note titled "Imported talk".
    void scriptShaping() {
        runtime->model()->queueText("# Imported talk\n\n- the words that were heard in the file");
        runtime->model()->queueText("- the words that were heard, as one point of summary");
    }

    void import(const QString& path, std::optional<QString> redoNoteId = std::nullopt,
                AudioImportOptions options = {}) {
        stages.clear();
        runTask(capture->importAudio(path, std::move(redoNoteId), options));
    }

    std::optional<Note> importedNote() {
        const std::optional<QString> id = capture->state().savedNoteId;
        return id ? note(*id) : std::nullopt;
    }

    // The files of the capture's private temporary folder, where segments are spilled.
    QStringList privateTempFiles() const {
        if (speech.requests.empty()) return {};
        return QDir(QFileInfo(speech.requests.front().wavPath).absolutePath()).entryList(QDir::Files);
    }

    QList<CaptureStage> stages;
    std::function<void(CaptureStage)> onStage;
};

TEST_F(CaptureImportTest, AToneBecomesAFinishedNoteWithItsKeptCopy) {
    const CommonUmask umask;
    placeModels();
    const QString source = folder.file("tone.m4a");
    writeToneM4a(source, 3.0, 44'100, 2);
    speech.answers = {"the words that were heard"};
    scriptShaping();

    import(source);
    ASSERT_EQ(capture->state().stage, CaptureStage::done)
        << capture->state().error.value_or("").toStdString();
    EXPECT_EQ(stages,
              (QList<CaptureStage>{CaptureStage::preparing, CaptureStage::decoding,
                                   CaptureStage::transcribing, CaptureStage::structuring,
                                   CaptureStage::summarizing, CaptureStage::saving, CaptureStage::done}));
    const std::optional<Note> saved = importedNote();
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->title, "Imported talk");
    EXPECT_FALSE(saved->pending);
    EXPECT_EQ(saved->rawTranscript, "the words that were heard");
    EXPECT_EQ(textsOf(saved->blocks), QStringList{"the words that were heard in the file"});
    ASSERT_TRUE(saved->audioPath);
    EXPECT_TRUE(isKeptAudioPath(*saved->audioPath, appDataDir()));
    EXPECT_TRUE(saved->audioPath->endsWith(".m4a"));
    EXPECT_EQ(readFileBytes(*saved->audioPath), readFileBytes(source));
    // The copy is the owner's alone, though the file it was copied from is not.
    EXPECT_EQ(modeOf(source), 0644u);
    EXPECT_EQ(modeOf(*saved->audioPath), 0600u);
    ASSERT_TRUE(saved->audioDurationMs);
    EXPECT_NEAR(double(*saved->audioDurationMs), 3'000, 100);
    ASSERT_TRUE(saved->captureStats);
    EXPECT_NEAR(saved->captureStats->audioSeconds, 3.0, 0.1);
    EXPECT_EQ(saved->captureStats->segmentCount, 1);

    // One segment of 16 kHz mono audio went to the recogniser; nothing decoded is left behind.
    ASSERT_EQ(speech.requests.size(), 1u);
    EXPECT_TRUE(privateTempFiles().isEmpty()) << privateTempFiles().join(", ").toStdString();
    EXPECT_TRUE(QFile::exists(source));
}

TEST_F(CaptureImportTest, TheKeptCopyTakesOnlyAShortExtensionOfTheFileName) {
    placeModels();
    QDir().mkpath(folder.file("take.v2"));
    struct Case {
        QString source;
        QString suffix;
    };
    const Case cases[] = {
        {folder.file("take.v2/voice"), ".m4a"},  // the dot is the folder's
        {folder.file("voice.M4A"), ".m4a"},
        {folder.file("voice.opus5x"), ".m4a"},
        {folder.file("voice.aac4"), ".aac4"},
    };
    for (const Case& c : cases) {
        writeToneM4a(c.source, 1.0, 16'000, 1);
        speech.answers = {"words"};
        scriptShaping();
        import(c.source);
        const std::optional<Note> saved = importedNote();
        ASSERT_TRUE(saved) << c.source.toStdString();
        ASSERT_TRUE(saved->audioPath) << c.source.toStdString();
        EXPECT_EQ(QFileInfo(*saved->audioPath).absolutePath(),
                  QDir(keptAudioDir(appDataDir())).absolutePath());
        EXPECT_TRUE(saved->audioPath->endsWith(c.suffix)) << saved->audioPath->toStdString();
    }
    EXPECT_EQ(keptRecordings().size(), 4);
}

TEST_F(CaptureImportTest, TranscribingANoteAgainKeepsAFinishedNotesTitleAndStoresOneVersion) {
    placeModels();
    // A redo reads only a recording kept in the app's audio folder.
    QDir().mkpath(keptAudioDir(appDataDir()));
    const QString recording = keptAudioDir(appDataDir()) + "/kept.m4a";
    writeToneM4a(recording, 1.5, 16'000, 1);
    const QString notebook = runTask(store->repositories.notebooks->getNotebooks()).front().id;
    struct Case {
        const char* name;
        bool pending;
        QString title;
        int versions;
    };
    const Case cases[] = {
        {"finished note", false, "My own title", 1},
        {"pending note", true, "Imported talk", 0},
    };
    for (const Case& c : cases) {
        const QString id = runTask(store->repositories.notes->createNote(
            notebook, std::nullopt, "My own title", NoteStyle::outline,
            {NoteBlock{.type = NoteBlockType::paragraph, .text = "old body"}},
            NewNoteOptions{.rawTranscript = QStringLiteral("old words"), .pending = c.pending}));
        runTask(store->repositories.notes->updateNote(id, NoteUpdate{.audioPath = recording}));
        const int recordingsBefore = int(keptRecordings().size());
        speech.answers = {"the words that were heard"};
        scriptShaping();

        import(recording, id);
        ASSERT_EQ(capture->state().stage, CaptureStage::done) << c.name;
        EXPECT_FALSE(capture->createdNote()) << c.name;
        const std::optional<Note> saved = note(id);
        ASSERT_TRUE(saved) << c.name;
        EXPECT_EQ(saved->title, c.title) << c.name;
        EXPECT_FALSE(saved->pending) << c.name;
        EXPECT_EQ(saved->rawTranscript, "the words that were heard") << c.name;
        EXPECT_EQ(textsOf(saved->blocks), QStringList{"the words that were heard in the file"}) << c.name;
        EXPECT_EQ(saved->audioPath, recording) << c.name;
        EXPECT_EQ(runTask(store->repositories.versions->getNoteVersions(id)).size(), c.versions) << c.name;
        // A redo makes no second copy.
        EXPECT_EQ(keptRecordings().size(), recordingsBefore) << c.name;
        EXPECT_FALSE(std::count(stages.begin(), stages.end(), CaptureStage::extracting)) << c.name;
    }
}

TEST_F(CaptureImportTest, WithKeepSourceAudioOffNothingIsAddedToTheAudioFolder) {
    placeModels();
    settings().setKeepSourceAudio(false);
    writeToneM4a(folder.file("tone.m4a"), 1.0, 16'000, 1);
    speech.answers = {"words"};
    scriptShaping();
    import(folder.file("tone.m4a"));
    ASSERT_EQ(capture->state().stage, CaptureStage::done);
    const std::optional<Note> saved = importedNote();
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->audioPath, std::nullopt);
    EXPECT_EQ(saved->audioDurationMs, std::nullopt);
    EXPECT_TRUE(keptRecordings().isEmpty());
}

TEST_F(CaptureImportTest, ACopyThatCannotBeMadeLeavesNoCopyAndTheImportGoesOn) {
    placeModels();
    // A file where the audio folder should be.
    QDir().mkpath(QFileInfo(keptAudioDir(appDataDir())).absolutePath());
    writeFileBytes(keptAudioDir(appDataDir()), "in the way");
    writeToneM4a(folder.file("tone.m4a"), 1.0, 16'000, 1);
    speech.answers = {"words"};
    scriptShaping();
    import(folder.file("tone.m4a"));
    ASSERT_EQ(capture->state().stage, CaptureStage::done);
    const std::optional<Note> saved = importedNote();
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->audioPath, std::nullopt);
    EXPECT_EQ(saved->title, "Imported talk");
}

TEST_F(CaptureImportTest, VideosAreTakenApartByExtensionOrWhenTheCallerSaysSo) {
    placeModels();
    host->realEncoder = true;
    writeMediaFile(folder.file("clip.MOV"), 1.5, true, FixtureAudioTrack{48'000, 2});
    QFile::copy(folder.file("clip.MOV"), folder.file("clip.mp4"));
    struct Case {
        const char* name;
        QString path;
        bool isVideo;
        bool extracts;
    };
    const Case cases[] = {
        {"upper-case .MOV", folder.file("clip.MOV"), false, true},
        {".mp4 without the flag", folder.file("clip.mp4"), false, false},
        {".mp4 with the flag", folder.file("clip.mp4"), true, true},
    };
    for (const Case& c : cases) {
        speech.answers = {"words"};
        scriptShaping();
        const int encodes = int(channels().methodsCalledOn("app.vellis/audio_encoder").size());
        import(c.path, std::nullopt, AudioImportOptions{.isVideo = c.isVideo});
        ASSERT_EQ(capture->state().stage, CaptureStage::done)
            << c.name << capture->state().error.value_or("").toStdString();
        EXPECT_EQ(stages.contains(CaptureStage::extracting), c.extracts) << c.name;
        const std::optional<Note> saved = importedNote();
        ASSERT_TRUE(saved && saved->audioPath) << c.name;
        // A video's sound is kept as AAC; the video itself never lands in the audio folder.
        EXPECT_TRUE(saved->audioPath->endsWith(".m4a") == c.extracts) << c.name;
        EXPECT_EQ(channels().methodsCalledOn("app.vellis/audio_encoder").size() - encodes, c.extracts ? 1 : 0)
            << c.name;
        EXPECT_NEAR(double(saved->audioDurationMs.value_or(0)), 1'500, 100) << c.name;
        EXPECT_TRUE(privateTempFiles().isEmpty()) << c.name << privateTempFiles().join(", ").toStdString();
    }
}

TEST_F(CaptureImportTest, AVideoWithoutSoundEndsInItsOwnErrorAndLeavesNoNote) {
    placeModels();
    writeMediaFile(folder.file("silent.mkv"), 1.0, true, std::nullopt);
    const qsizetype notesBefore = allNotes().size();
    import(folder.file("silent.mkv"));
    EXPECT_EQ(capture->state().stage, CaptureStage::error);
    EXPECT_EQ(capture->state().error,
              "This video has no sound to transcribe. Pick one with an audio track, or import an audio file "
              "instead.");
    EXPECT_EQ(capture->state().errorTitle, "No audio in this video");
    ASSERT_TRUE(waitUntil([&] { return allNotes().size() == notesBefore; }));
    EXPECT_TRUE(keptRecordings().isEmpty());
}

TEST_F(CaptureImportTest, WithoutModelsTheImportEndsBeforeAnythingIsMade) {
    writeToneM4a(folder.file("tone.m4a"), 1.0, 16'000, 1);
    const qsizetype notesBefore = allNotes().size();
    import(folder.file("tone.m4a"));
    EXPECT_EQ(capture->state().stage, CaptureStage::error);
    EXPECT_EQ(capture->state().error, "Download the local AI models in the Settings menu.");
    EXPECT_EQ(allNotes().size(), notesBefore);
    EXPECT_TRUE(keptRecordings().isEmpty());
}

TEST_F(CaptureImportTest, WhatIsNoAudioFileIsRefusedSayingWhatItIsBeforeAnythingIsKept) {
    placeModels();
    writeFileBytes(folder.file("talk.mp3"), QByteArray("not audio at all\n").repeated(64));
    writeFileBytes(folder.file("empty.m4a"), QByteArray());
    writeFileBytes(folder.file("header.wav"), cutOffWav(1, 48'000, QByteArray()));
    QDir().mkpath(folder.file("folder.wav"));
    // A pipe would keep a copy or a decoder waiting for a writer forever.
    ASSERT_EQ(mkfifo(QFile::encodeName(folder.file("pipe.wav")).constData(), 0600), 0);
    QFile::link("/dev/null", folder.file("device.wav"));
    struct Case {
        const char* file;
        const char* reason;
    };
    const Case cases[] = {
        {"talk.mp3", "“talk.mp3” is not an audio or video file that can be read."},
        {"empty.m4a", "“empty.m4a” is empty."},
        {"header.wav", "“header.wav” contains no audio."},
        {"folder.wav", "“folder.wav” is a folder, not an audio file."},
        {"pipe.wav", "“pipe.wav” is a device, pipe or socket, not an audio file."},
        {"device.wav", "“device.wav” is a device, pipe or socket, not an audio file."},
    };
    const qsizetype notesBefore = allNotes().size();
    for (const Case& c : cases) {
        import(folder.file(c.file));
        EXPECT_EQ(capture->state().stage, CaptureStage::error) << c.file;
        EXPECT_EQ(capture->state().error, QStringLiteral("Could not import the audio.\n") + c.reason)
            << c.file;
        // Nothing was copied, so the placeholder goes.
        EXPECT_TRUE(waitUntil([&] { return allNotes().size() == notesBefore; })) << c.file;
        EXPECT_TRUE(keptRecordings().isEmpty()) << c.file;
    }
}

TEST_F(CaptureImportTest, ALargeFileOfSomethingElseIsRefusedWithoutBeingReadWhole) {
    placeModels();
    // 50 MB of zeros named as MP3: a demuxer picked by the name scans such a file to its end.
    const QString big = folder.file("big.mp3");
    QFile file(big);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.resize(50 * 1000 * 1000));
    file.close();
    const qint64 readBefore = bytesReadByProcess();
    import(big);
    const qint64 read = bytesReadByProcess() - readBefore;
    EXPECT_EQ(capture->state().error,
              "Could not import the audio.\n“big.mp3” is not an audio or video file that can be read.");
    EXPECT_LT(read, QFileInfo(big).size());
    EXPECT_TRUE(keptRecordings().isEmpty());
}

TEST_F(CaptureImportTest, AFileThatFailsWhileDecodingEndsWithItsReasonAndKeepsTheCopyOnAPendingNote) {
    placeModels();
    // An MP3 track in a WAV file that holds no MP3 frame: it probes as audio and decodes to nothing.
    writeFileBytes(folder.file("talk.wav"), cutOffWav(0x55, 48'000, QByteArray(4'096, '\0')));
    import(folder.file("talk.wav"));
    EXPECT_EQ(capture->state().stage, CaptureStage::error);
    EXPECT_EQ(capture->state().error, "Could not import the audio.\n“talk.wav” contains no audio.");
    // The kept copy is the recording of a pending note, to be tried again from the note.
    std::optional<Note> kept;
    ASSERT_TRUE(waitUntil([&] {
        const QList<Note> notes = allNotes();
        kept = notes.isEmpty() ? std::nullopt : note(notes.back().id);
        return kept && kept->title == "Voice note";
    }));
    EXPECT_TRUE(kept->pending);
    EXPECT_EQ(textsOf(kept->blocks), QStringList{kFailedWithRecordingBody});
    ASSERT_TRUE(kept->audioPath);
    EXPECT_TRUE(QFile::exists(*kept->audioPath));
}

TEST_F(CaptureImportTest, ADiscardWhileFeedingStopsAtTheNextBlockAndDeletesTheDecodedWav) {
    placeModels();
    writeToneM4a(folder.file("long.m4a"), 70.0, 16'000, 1);
    speech.holdRequests = true;
    speech.answers = {"first", "second", "third"};
    bool ended = false;
    auto importing = [](std::shared_ptr<CaptureController> capture, QString path,
                        bool* ended) -> QCoro::Task<> {
        co_await capture->importAudio(path);
        *ended = true;
    }(capture, folder.file("long.m4a"), &ended);
    ASSERT_TRUE(waitUntil([this] { return speech.running == 1; }));
    const std::optional<QString> id = capture->state().activeNoteId;
    ASSERT_TRUE(id);
    const QStringList decoding = privateTempFiles().filter("vellis_import_");
    ASSERT_EQ(decoding.size(), 1) << privateTempFiles().join(", ").toStdString();

    runTask(capture->discard());
    speech.holdRequests = false;
    speech.answer.fire();
    ASSERT_TRUE(waitUntil([&] { return ended; }));
    EXPECT_EQ(speech.requests.size(), 1u);
    EXPECT_TRUE(privateTempFiles().isEmpty()) << privateTempFiles().join(", ").toStdString();
    EXPECT_EQ(note(*id), std::nullopt);
    EXPECT_TRUE(keptRecordings().isEmpty());
    EXPECT_EQ(capture->state().stage, CaptureStage::preparing);
}

TEST_F(CaptureImportTest, SavingForLaterWhileTheCopyIsMadeKeepsItAsTheNotesRecording) {
    placeModels();
    writeToneM4a(folder.file("tone.m4a"), 2.0, 16'000, 1);
    onStage = [this](CaptureStage stage) {
        if (stage == CaptureStage::decoding) runDetached(capture->deferProcessing());
    };
    import(folder.file("tone.m4a"));
    ASSERT_TRUE(waitUntil([this] { return capture->state().stage == CaptureStage::done; }));
    const std::optional<Note> saved = importedNote();
    ASSERT_TRUE(saved);
    EXPECT_TRUE(saved->pending);
    EXPECT_TRUE(saved->title.startsWith("Voice note · ")) << saved->title.toStdString();
    EXPECT_EQ(
        textsOf(saved->blocks),
        QStringList{
            "Saved to process later. Click “Generate from audio” to create the note when you’re ready."});
    ASSERT_TRUE(waitUntil([&] { return note(saved->id)->audioPath.has_value(); }));
    const QString recording = *note(saved->id)->audioPath;
    EXPECT_EQ(readFileBytes(recording), readFileBytes(folder.file("tone.m4a")));
    EXPECT_EQ(keptRecordings().size(), 1);
    EXPECT_TRUE(speech.requests.empty());
}

}  // namespace
}  // namespace vellis::testing
