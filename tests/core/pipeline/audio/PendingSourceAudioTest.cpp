#include "base/framework/EventLog.h"
#include "core/pipeline/audio/PendingAudioNoteStore.h"
#include "core/pipeline/audio/PendingSourceAudio.h"
#include "core/pipeline/audio/WavFile.h"

#include "FileModes.h"
#include "ManualClock.h"
#include "QtPrinting.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <stdexcept>
#include <vector>

namespace vellis {
namespace {

using testing::runTask;

class FakeNoteStore final : public PendingAudioNoteStore {
public:
    static constexpr int kAnswerDelayMs = 2;

    struct Attached {
        QString noteId;
        QString title;
        QString audioPath;
        qint64 durationMs;
    };

    // Like the repository on its database thread, every answer comes later.
    QCoro::Task<std::optional<PendingAudioNote>> findNote(QString noteId) override {
        co_await testing::suspendFor(kAnswerDelayMs);
        if (failingReads.contains(noteId)) throw std::runtime_error("database locked");
        const auto it = notes.find(noteId);
        if (it == notes.end()) co_return std::nullopt;
        co_return PendingAudioNote(it->second);
    }

    QCoro::Task<> attachRecording(QString noteId, QString title, QString audioPath,
                                  qint64 durationMs) override {
        co_await testing::suspendFor(kAnswerDelayMs);
        if (failingUpdates) throw std::runtime_error("disk I/O error");
        attached.push_back({noteId, title, audioPath, durationMs});
        notes[noteId].hasAudio = true;
        co_return;
    }

    std::map<QString, PendingAudioNote> notes;
    std::set<QString> failingReads;
    bool failingUpdates = false;
    std::vector<Attached> attached;
};

class RecoveryFixture : public ::testing::Test {
protected:
    QString pendingFile(const QString& noteId) const { return pendingSourcePath(folder.path(), noteId); }

    void writePending(const QString& noteId, const QByteArray& pcm) {
        QDir().mkpath(pendingSourceDir(folder.path()));
        testing::writeFileBytes(pendingFile(noteId), pcm);
    }

    QStringList wavFiles() const {
        return QDir(keptAudioDir(folder.path())).entryList({"*.wav"}, QDir::Files, QDir::Name);
    }

    void SetUp() override { runTask(events.init(logFolder.path())); }

    void recover() { runTask(recoverPendingSourceAudio(store, folder.path(), clock, events)); }

    // The event log's lines without their time stamps.
    QStringList logged() {
        events.waitForWrites();
        QFile file(logFolder.file(EventLog::currentFileName));
        if (!file.open(QIODevice::ReadOnly)) return {};
        QStringList lines;
        for (const QString& line : QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts))
            lines.append(line.section(' ', 1));
        return lines;
    }

    testing::TempFolder folder;
    testing::TempFolder logFolder;
    testing::ManualClock clock;
    EventLog events{clock};
    FakeNoteStore store;
};

TEST_F(RecoveryFixture, PathsLiveUnderTheApplicationDataFolder) {
    EXPECT_EQ(pendingSourceDir("/data/app"), "/data/app/audio/pending");
    EXPECT_EQ(pendingSourcePath("/data/app", "n1"), "/data/app/audio/pending/n1.pcm");
}

TEST_F(RecoveryFixture, TenSecondsOfRawAudioBecomeAWavRecordingOfThePendingNote) {
    const testing::CommonUmask umask;
    QByteArray pcm(320'000, '\0');
    for (qsizetype i = 0; i < pcm.size(); ++i) pcm[i] = char(i % 97);
    writePending("note-1", pcm);
    store.notes["note-1"] = {.isPending = true, .hasAudio = false};
    clock.setNowUs(1'700'000'000'123'456);

    recover();

    ASSERT_EQ(store.attached.size(), 1u);
    const auto& attached = store.attached[0];
    EXPECT_EQ(attached.noteId, "note-1");
    EXPECT_EQ(attached.title, "Voice note");
    EXPECT_EQ(attached.durationMs, 10'000);
    EXPECT_EQ(attached.audioPath, folder.path() + "/audio/1700000000123456.wav");
    QFile wav(attached.audioPath);
    ASSERT_TRUE(wav.open(QIODevice::ReadOnly));
    EXPECT_EQ(wav.size(), 320'044);
    EXPECT_EQ(wav.readAll(), wavHeader(320'000) + pcm);
    EXPECT_FALSE(QFile::exists(pendingFile("note-1")));
    EXPECT_EQ(testing::modeOf(keptAudioDir(folder.path())), 0700u);
    EXPECT_EQ(testing::modeOf(attached.audioPath), 0600u);
}

TEST_F(RecoveryFixture, DurationRoundsHalfAMillisecondUp) {
    writePending("half", QByteArray(16, '\0'));  // 0.5 ms
    writePending("under", QByteArray(15, '\0'));
    store.notes["half"] = {.isPending = true};
    store.notes["under"] = {.isPending = true};
    recover();
    ASSERT_EQ(store.attached.size(), 2u);
    std::map<QString, qint64> durations;
    for (const auto& a : store.attached) durations[a.noteId] = a.durationMs;
    EXPECT_EQ(durations["half"], 1);
    EXPECT_EQ(durations["under"], 0);
    // Both were recovered within one clock tick and still got their own files.
    EXPECT_EQ(wavFiles().size(), 2);
}

TEST_F(RecoveryFixture, RawAudioWithoutAUsableNoteIsDeletedWithoutTouchingNotes) {
    struct Case {
        const char* name;
        std::optional<PendingAudioNote> note;
        qsizetype bytes;
    };
    const std::vector<Case> cases = {
        {"note deleted", std::nullopt, 3'200},
        {"note finished", PendingAudioNote{.isPending = false, .hasAudio = false}, 3'200},
        {"note already has audio", PendingAudioNote{.isPending = true, .hasAudio = true}, 3'200},
        {"empty file", PendingAudioNote{.isPending = true, .hasAudio = false}, 0},
    };
    for (const Case& c : cases) {
        store.notes.clear();
        if (c.note) store.notes["n"] = *c.note;
        writePending("n", QByteArray(c.bytes, '\x01'));
        recover();
        EXPECT_FALSE(QFile::exists(pendingFile("n"))) << c.name;
        EXPECT_TRUE(store.attached.empty()) << c.name;
        EXPECT_TRUE(wavFiles().isEmpty()) << c.name;
    }
}

TEST_F(RecoveryFixture, AFailedReadKeepsTheRawFileForTheNextStart) {
    writePending("locked", QByteArray(3'200, '\x01'));
    writePending("fine", QByteArray(3'200, '\x02'));
    store.notes["locked"] = {.isPending = true};
    store.notes["fine"] = {.isPending = true};
    store.failingReads = {"locked"};
    recover();
    EXPECT_TRUE(QFile::exists(pendingFile("locked")));
    EXPECT_FALSE(QFile::exists(pendingFile("fine")));
    ASSERT_EQ(store.attached.size(), 1u);
    EXPECT_EQ(store.attached[0].noteId, "fine");
    EXPECT_EQ(logged(), QStringList{"audio.recover-failed locked std::runtime_error"});
}

TEST_F(RecoveryFixture, AFailedNoteUpdateRemovesTheNewWavAndConvertsOnceAtTheNextStart) {
    writePending("n", QByteArray(3'200, '\x01'));
    store.notes["n"] = {.isPending = true};
    store.failingUpdates = true;
    recover();
    EXPECT_TRUE(QFile::exists(pendingFile("n")));
    EXPECT_TRUE(wavFiles().isEmpty());
    EXPECT_TRUE(logged().isEmpty());  // a failed update is ignored outright

    store.failingUpdates = false;
    recover();
    EXPECT_FALSE(QFile::exists(pendingFile("n")));
    EXPECT_EQ(wavFiles().size(), 1);
    ASSERT_EQ(store.attached.size(), 1u);
    EXPECT_EQ(store.attached[0].durationMs, 100);
}

TEST_F(RecoveryFixture, OnlyRawAudioFilesAreConsideredAndAMissingFolderIsFine) {
    recover();  // no pending folder at all
    EXPECT_TRUE(store.attached.empty());

    QDir().mkpath(pendingSourceDir(folder.path()));
    QFile other(pendingSourceDir(folder.path()) + "/notes.txt");
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.write("keep me");
    other.close();
    QDir().mkpath(pendingSourceDir(folder.path()) + "/nested.pcm");
    recover();
    EXPECT_TRUE(QFile::exists(pendingSourceDir(folder.path()) + "/notes.txt"));
    EXPECT_TRUE(QDir(pendingSourceDir(folder.path()) + "/nested.pcm").exists());
}

TEST_F(RecoveryFixture, AFreshStampNeverNamesAFileThatIsThere) {
    const QString dir = keptAudioDir(folder.path());
    QDir().mkpath(dir);
    clock.setNowUs(500);
    EXPECT_EQ(freshAudioStamp(dir, clock, keptAudioSuffixes()), 500);
    // A recording of either kind holds its stamp; a file of another kind does not.
    for (const char* name : {"500.m4a", "501.wav", "502.txt"}) testing::writeFileBytes(dir + "/" + name, "x");
    EXPECT_EQ(freshAudioStamp(dir, clock, keptAudioSuffixes()), 502);
    EXPECT_EQ(freshAudioStamp(dir, clock, {".wav"}), 500);
    testing::writeFileBytes(dir + "/vellis_chunk_500.wav", "x");
    EXPECT_EQ(freshAudioStamp(dir, clock, {".wav"}, "vellis_chunk_"), 501);

    // Start-up recovery names its recordings by the same rule.
    writePending("n", QByteArray(3'200, '\x01'));
    store.notes["n"] = {.isPending = true};
    recover();
    ASSERT_EQ(store.attached.size(), 1u);
    EXPECT_EQ(store.attached[0].audioPath, dir + "/502.wav");
}

TEST_F(RecoveryFixture, AKeptRecordingIsFoundWhereItIsOrUnderItsNameInTheAudioFolder) {
    const QString dir = keptAudioDir(folder.path());
    QDir().mkpath(dir);
    testing::writeFileBytes(dir + "/1.m4a", "aac");
    testing::writeFileBytes(folder.file("elsewhere.wav"), "wav");
    QDir().mkpath(folder.file("a-folder"));
    const struct {
        const char* name;
        QString stored;
        std::optional<QString> expected;
    } cases[] = {
        {"where it was stored", dir + "/1.m4a", dir + "/1.m4a"},
        {"a file outside the audio folder", folder.file("elsewhere.wav"), folder.file("elsewhere.wav")},
        {"moved with the application folder", "/old/home/app/audio/1.m4a", dir + "/1.m4a"},
        {"written on another system", "C:\\Users\\me\\audio\\1.m4a", dir + "/1.m4a"},
        {"gone", "/old/home/app/audio/2.m4a", std::nullopt},
        {"the stored path is the audio folder's and missing", dir + "/2.m4a", std::nullopt},
        {"a folder is no recording", folder.file("a-folder"), std::nullopt},
        {"a path ending in a separator", "/old/audio/", std::nullopt},
        {"nothing stored", "", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(resolveKeptAudioPath(c.stored, folder.path()), c.expected) << c.name;
}

TEST_F(RecoveryFixture, OnlyFilesDirectlyInTheAudioFolderCountAsKeptRecordings) {
    const QString dir = keptAudioDir(folder.path());
    const struct {
        QString path;
        bool expected;
    } cases[] = {
        {dir + "/1.m4a", true},        {dir + "/../vellis.db", false}, {dir + "/pending/n.pcm", false},
        {folder.file("1.m4a"), false}, {"audio/1.m4a", false},         {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isKeptAudioPath(c.path, folder.path()), c.expected) << c.path.toStdString();
}

TEST_F(RecoveryFixture, RestoredCopiesAreNamedOnlyFromSafeIdsAndExtensions) {
    const QString cache = folder.file("audio_cache");
    const struct {
        QString id;
        std::optional<QString> source;
        std::optional<QString> expected;
    } cases[] = {
        {"b1", std::nullopt, cache + "/b1.m4a"},
        {"b1", "/somewhere/rec.wav", cache + "/b1.wav"},
        {"b1", "rec.flac5", cache + "/b1.flac5"},
        {"b1", "rec.toolong", cache + "/b1.m4a"},
        {"b1", "/x.y/ab", cache + "/b1.m4a"},
        {"b1", "rec.", cache + "/b1.m4a"},
        {"b1", "rec.w-v", cache + "/b1.m4a"},
        {"b1", "noextension", cache + "/b1.m4a"},
        {"a.B_c-9", std::nullopt, cache + "/a.B_c-9.m4a"},
        {"", std::nullopt, std::nullopt},
        {".", std::nullopt, std::nullopt},
        {"..", std::nullopt, std::nullopt},
        {"../vellis", std::nullopt, std::nullopt},
        {"a/b", std::nullopt, std::nullopt},
        {"a\\b", std::nullopt, std::nullopt},
        {"b1\n", std::nullopt, std::nullopt},
        {"b%2F1", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(audioBackupCachePath(c.id, folder.path(), c.source), c.expected) << c.id.toStdString();
    EXPECT_TRUE(QFileInfo(cache).isDir());
}

TEST_F(RecoveryFixture, APlayableRecordingComesOnlyFromTheAppsAudioFolders) {
    const QString audio = keptAudioDir(folder.path());
    const QString cache = folder.file("audio_cache");
    QDir().mkpath(audio);
    QDir().mkpath(cache);
    QDir().mkpath(audio + "/pending");
    testing::writeFileBytes(audio + "/1.m4a", "aac");
    testing::writeFileBytes(cache + "/b1.wav", "wav");
    testing::writeFileBytes(cache + "/b2.m4a", "aac");
    testing::writeFileBytes(audio + "/pending/n.pcm", "pcm");
    testing::writeFileBytes(folder.file("vellis.db"), "db");
    ASSERT_TRUE(QFile::link(folder.file("vellis.db"), audio + "/link.m4a"));
    const struct {
        const char* name;
        std::optional<QString> audioPath;
        std::optional<QString> backupId;
        std::optional<QString> expected;
    } cases[] = {
        {"kept file", audio + "/1.m4a", std::nullopt, audio + "/1.m4a"},
        {"kept file moved with the app folder", "/old/app/audio/1.m4a", "b1", audio + "/1.m4a"},
        {"restored copy with the source's extension", "/gone/7.wav", "b1", cache + "/b1.wav"},
        {"restored copy without a source", std::nullopt, "b2", cache + "/b2.m4a"},
        {"backup not restored yet", "/gone/7.wav", "b9", std::nullopt},
        {"a synced path to the database", folder.file("vellis.db"), std::nullopt, std::nullopt},
        {"a synced path to a system file", "/etc/hostname", std::nullopt, std::nullopt},
        {"climbing out of the audio folder", audio + "/../vellis.db", std::nullopt, std::nullopt},
        {"a link out of the audio folder", audio + "/link.m4a", std::nullopt, std::nullopt},
        {"a raw recording still in progress", audio + "/pending/n.pcm", std::nullopt, std::nullopt},
        {"a backup id that climbs", std::nullopt, "../vellis", std::nullopt},
        {"a backup id naming a folder", std::nullopt, "..", std::nullopt},
        {"nothing", std::nullopt, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(localAudioPathFor(c.audioPath, c.backupId, folder.path()), c.expected) << c.name;
}

}  // namespace
}  // namespace vellis
