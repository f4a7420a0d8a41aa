#include "PrivateAppDataFolder.h"
#include "QtPrinting.h"
#include "TestSupport.h"
#include "base/framework/AppPaths.h"
#include "base/framework/PreferencesStoreProvider.h"
#include "base/framework/TimerFactory.h"
#include "core/data/database/VellisDatabase.h"
#include "core/pipeline/audio/PendingSourceAudio.h"
#include "core/pipeline/audio/WavFile.h"
#include "doubles/InMemorySecretStore.h"
#include "features/capture/CaptureTexts.h"
#include "features/notes/providers/NoteStoreProviders.h"
#include "features/notes/providers/OpenNoteStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sqlcipher/sqlite3.h>

#include <gtest/gtest.h>

namespace vellis {
namespace {

using testing::readFileBytes;
using testing::runTask;

QByteArray rampPcm(qint64 bytes) {
    QByteArray pcm(bytes, Qt::Uninitialized);
    for (qint64 i = 0; i < bytes; ++i) pcm[i] = char(i * 7);
    return pcm;
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    testing::writeFileBytes(path, bytes);
}

QStringList keptRecordings() {
    return QDir(keptAudioDir(appDataDir())).entryList({QStringLiteral("*.wav")}, QDir::Files);
}

// Starts the note store as the program does (its own start-up hooks, the database under the
// application-data folder) over a keychain and preferences that outlive each start.
class PendingRecordingRecoveryTest : public ::testing::Test {
protected:
    struct Started {
        std::unique_ptr<ProviderContainer> container;
        std::shared_ptr<OpenNoteStore> store;
        NoteRepository& repository() { return *store->repositories.notes; }
    };

    Started start() {
        Started started{std::make_unique<ProviderContainer>(), nullptr};
        started.container->overrideWith(secretStoreProvider, std::static_pointer_cast<SecretStore>(secrets));
        started.container->overrideWith(preferencesStoreProvider, preferences);
        started.store = runTask(started.container->future(noteStoreProvider));
        return started;
    }

    static void stop(Started& started) {
        started.store.reset();
        started.container->close();
        testing::processEvents();
    }

    static QString pendingNote(NoteRepository& repository,
                               const QString& title = QStringLiteral("Recording")) {
        NewNoteOptions options;
        options.pending = true;
        // As a recording leaves it: its placeholder body.
        const NoteBlock body{.type = NoteBlockType::paragraph,
                             .text = capturetexts::recordingPlaceholderBody};
        return runTask(repository.createNote(QStringLiteral("notebook"), std::nullopt, title,
                                             NoteStyle::outline, {body}, options));
    }

    static void executeDirect(OpenNoteStore& store, const char* sql) {
        store.db->runBlocking([sql](SqlCrdt& crdt) {
            ASSERT_EQ(sqlite3_exec(crdt.db(), sql, nullptr, nullptr, nullptr), SQLITE_OK);
        });
    }

    testing::PrivateAppDataFolder appData;  // first: the database and every recording lie in it
    testing::TempFolder folder;
    std::shared_ptr<InMemorySecretStore> secrets = std::make_shared<InMemorySecretStore>();
    std::shared_ptr<PreferencesStore> preferences =
        std::make_shared<PreferencesStore>(folder.file("preferences.ini"));
};

TEST_F(PendingRecordingRecoveryTest, RawAudioOfACutShortRecordingBecomesTheRecordingOfItsPendingNote) {
    QString interrupted, withAudio, finished;
    {
        Started first = start();
        interrupted = pendingNote(first.repository());
        withAudio = pendingNote(first.repository());
        NoteUpdate attach;
        attach.audioPath = QStringLiteral("earlier.wav");
        runTask(first.repository().updateNote(withAudio, attach));
        finished = pendingNote(first.repository(), QStringLiteral("Finished"));
        NoteUpdate finish;
        finish.pending = false;
        runTask(first.repository().updateNote(finished, finish));
        stop(first);
    }
    const QByteArray tenSeconds = rampPcm(10 * 32'000);
    writeFile(pendingSourcePath(appDataDir(), interrupted), tenSeconds);
    // Files whose note already has a recording, is finished or is gone are only removed.
    for (const QString& id : {withAudio, finished, QStringLiteral("no-such-note")})
        writeFile(pendingSourcePath(appDataDir(), id), rampPcm(100));

    Started second = start();

    const std::optional<Note> recovered = runTask(second.repository().getNote(interrupted));
    ASSERT_TRUE(recovered);
    EXPECT_EQ(recovered->title, "Voice note");
    EXPECT_TRUE(recovered->pending);
    // The note says what happened instead of "Capturing audio…", and how to finish it.
    ASSERT_EQ(recovered->blocks.size(), 1);
    EXPECT_EQ(recovered->blocks[0].type, NoteBlockType::paragraph);
    EXPECT_EQ(
        recovered->blocks[0].text,
        QString("This recording was cut short when Vellis closed. The audio recorded until then is saved. "
                "Click “Generate from audio” to create the note."));
    EXPECT_EQ(recovered->audioDurationMs, 10'000);
    ASSERT_TRUE(recovered->audioPath);
    EXPECT_EQ(QFileInfo(*recovered->audioPath).absolutePath(),
              QFileInfo(keptAudioDir(appDataDir())).absoluteFilePath());
    const QByteArray wav = readFileBytes(*recovered->audioPath);
    EXPECT_EQ(wav.size(), tenSeconds.size() + 44);
    EXPECT_EQ(wav, wavHeader(quint32(tenSeconds.size())) + tenSeconds);
    EXPECT_EQ(keptRecordings().size(), 1);

    EXPECT_EQ(runTask(second.repository().getNote(withAudio))->audioPath, "earlier.wav");
    const std::optional<Note> untouched = runTask(second.repository().getNote(finished));
    EXPECT_EQ(untouched->title, "Finished");
    EXPECT_FALSE(untouched->audioPath);
    EXPECT_TRUE(QDir(pendingSourceDir(appDataDir())).isEmpty());
    stop(second);
}

TEST_F(PendingRecordingRecoveryTest, AFailingNoteUpdateKeepsTheRawFileForTheNextStart) {
    QString noteId;
    {
        Started first = start();
        noteId = pendingNote(first.repository());
        executeDirect(*first.store,
                      "CREATE TRIGGER refuse_note_updates BEFORE UPDATE ON notes "
                      "BEGIN SELECT RAISE(ABORT, 'disk I/O error'); END");
        stop(first);
    }
    const QString rawPath = pendingSourcePath(appDataDir(), noteId);
    const QByteArray raw = rampPcm(3 * 32'000 + 16);
    writeFile(rawPath, raw);
    {
        Started second = start();  // the start-up itself does not fail
        EXPECT_EQ(readFileBytes(rawPath), raw);
        EXPECT_TRUE(keptRecordings().isEmpty());
        const std::optional<Note> note = runTask(second.repository().getNote(noteId));
        EXPECT_FALSE(note->audioPath);
        EXPECT_EQ(note->title, "Recording");
        executeDirect(*second.store, "DROP TRIGGER refuse_note_updates");
        stop(second);
    }

    Started third = start();
    const std::optional<Note> note = runTask(third.repository().getNote(noteId));
    ASSERT_TRUE(note->audioPath);
    EXPECT_EQ(note->audioDurationMs, 3'001);  // 96,016 bytes: 3,000.5 ms, the half rounded up
    EXPECT_EQ(readFileBytes(*note->audioPath), wavHeader(quint32(raw.size())) + raw);
    EXPECT_FALSE(QFile::exists(rawPath));
    stop(third);
}

}  // namespace
}  // namespace vellis
