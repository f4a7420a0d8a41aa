// Recording backup against the loopback service, with real files in temp folders, a real note
// store and the debounce on a manual clock.
#include "FileModes.h"
#include "core/sync/SyncApiException.h"
#include "core/sync/audio/AudioBackupService.h"
#include "core/sync/crypto/AudioCipher.h"
#include "core/sync/crypto/SyncCrypto.h"
#include "features/account/SyncedDevice.h"
#include "features/account/providers/AccountProviders.h"
#include "features/account/providers/AudioBackupProvider.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <gtest/gtest.h>

namespace vellis {
namespace {

using namespace vellis::testing;

constexpr const char* email = "ann@example.com";
constexpr const char* password = "correct horse";

// The fixed seed gives the same bytes on each run, so a failure can be repeated. Two calls with
// the same size give equal content, and a shorter result is the beginning of a longer one.
QByteArray randomBytes(qsizetype size) {
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator generator(7);
    for (qsizetype i = 0; i < size; ++i) bytes[i] = char(generator.bounded(256));
    return bytes;
}

// Hidden files are listed too, so a leftover with a leading dot is noticed. A folder that does not
// exist gives an empty list, which lets the checks for leftovers run before anything has created
// it.
QStringList filesIn(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
}

// One manual clock and one service are shared by the devices a test makes. Device, controller and
// service run on the test's own thread, so nothing moves on until the event loop is run by
// runTask, settle or a wait.
class AudioBackupTest : public ::testing::Test {
protected:
    AudioBackupTest() {
        // The service counts in seconds and the clock in milliseconds. Sharing the clock lets both
        // sides age together when a test advances it.
        service.accounts().setClock([this] { return clock.nowMs() / 1000; });
    }

    // A signed-in device of the one account.
    std::unique_ptr<SyncedDevice> device() {
        // The first device of a test signs up; later ones find the account and sign in, which
        // gives them the same data key. Without that, a second device could not open what the
        // first one sealed.
        auto made = std::make_unique<SyncedDevice>(service, clock);
        made->start();
        if (service.accounts().account(email)) {
            runTask(made->account().signIn(email, password));
        } else {
            runTask(made->account().startEmailVerification(email));
            runTask(made->account().signUp(email, password, AccountBook::emailCode));
        }
        return made;
    }

    // A note whose kept recording holds these bytes (or `size` zero bytes); its id.
    QString noteWithRecording(SyncedDevice& device, const QString& fileName, const QByteArray& bytes,
                              qint64 size = -1) {
        // This is the app's folder of kept recordings. A recording elsewhere is not uploaded, so
        // the helper must write here for a pass to pick the note up.
        const QString folder = device.appData() + "/audio";
        EXPECT_TRUE(QDir().mkpath(folder));
        QFile file(folder + "/" + fileName);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        // Growing the file fills it with zeros, so empty bytes plus a size make a very large
        // recording without building it in memory. The default of -1 keeps the length that was
        // written.
        if (size >= 0) file.resize(size);
        file.close();
        return noteWithPath(device, file.fileName());
    }
    // Takes the path as it is, without creating or checking a file, so a test can also attach a
    // recording from outside the app's folder.
    QString noteWithPath(SyncedDevice& device, const QString& path) {
        const auto repository = device.repository();
        // Needs a store that already has a notebook, as front() is taken without a check.
        const QString notebook = runTask(device.notebookRepository()->getNotebooks()).front().id;
        const QString id =
            runTask(repository->createNote(notebook, std::nullopt, "Recorded", NoteStyle::outline, {}));
        NoteUpdate update;
        update.audioPath = path;
        runTask(repository->updateNote(id, update));
        return id;
    }
    Note note(SyncedDevice& device, const QString& id) { return *runTask(device.repository()->getNote(id)); }
    // Asks the note store and not the controller, so recordings that a pass skips on purpose, such
    // as one over the size cap, are still listed.
    QStringList backlog(SyncedDevice& device) {
        QStringList ids;
        for (const Note& n : runTask(device.housekeeping()->notesNeedingAudioBackup())) ids << n.id;
        return ids;
    }
    // Counts requests since the last clearRequests, refused ones included, so it tells whether an
    // upload was tried and not whether it succeeded.
    qsizetype uploads() const { return service.requestsTo("POST", "/audio/backup").size(); }
    // Lets every pass and request that was started end. The event loop runs without the pauses
    // of QTest::qWaitFor, which would slow a same-thread upload of 128 MiB to a crawl.
    void settle() {
        // Bounds the wait at a minute, so a task that never ends shows up as failed checks and not
        // as a hanging run.
        const QDeadlineTimer deadline(60'000);
        while (detachedTasksRunning() > 0 && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
        // Delivers what the last task still queued as it ended, such as a change of status.
        processEvents();
    }
    // Starts the device's backup and waits for its first pass.
    AudioBackupController& started(SyncedDevice& device) {
        AudioBackupController& backup = device.backup();
        processEvents();  // the start-up begins on the next turn of the event loop
        settle();
        return backup;
    }

    // Declared before the service, and so destroyed after it, because the service's clock function
    // reads it.
    ManualClock clock;
    LoopbackAccountService service;
};

TEST_F(AudioBackupTest, RecordingsUpToTheCapAreBackedUpSealedAndRestoreByteForByteOnAnotherDevice) {
    const CommonUmask umask;
    auto a = device();
    const QByteArray spoken = randomBytes(300'000);
    const QString small = noteWithRecording(*a, "small.m4a", spoken);
    // This pair marks the boundary: a file of exactly maxFileBytes is uploaded, and one byte more
    // is left out.
    const QString atCap = noteWithRecording(*a, "cap.m4a", {}, AudioBackupService::maxFileBytes);
    const QString overCap = noteWithRecording(*a, "over.wav", {}, AudioBackupService::maxFileBytes + 1);

    // The oversized recording does not count as a failure. The overCap phase is about the
    // account's storage being full, not about a single file being too large.
    EXPECT_EQ(started(*a).status().phase, AudioBackupPhase::idle);
    const QList<AudioBackupStore::Stored> stored = service.audioBackups().files(email);
    ASSERT_EQ(stored.size(), 2);
    QStringList storedNotes;
    for (const auto& file : stored) {
        // Collected in the order of the service's list, so that an index found here can be used on
        // that list further down.
        storedNotes << file.noteId;
        EXPECT_TRUE(file.bytes.startsWith("VLAB"));
        // The first 64 bytes of the recording would appear unchanged if the upload were not
        // encrypted.
        EXPECT_FALSE(file.bytes.contains(spoken.left(64)));
    }
    // Compared as sets, because the order in which the two were uploaded does not matter.
    EXPECT_EQ(QSet<QString>(storedNotes.begin(), storedNotes.end()), (QSet<QString>{small, atCap}));
    const Note backedUp = note(*a, small);
    ASSERT_TRUE(backedUp.audioBackupId.has_value());
    // The note records the size of the sealed file, which differs from the 300,000 bytes of the
    // recording.
    EXPECT_EQ(backedUp.audioBackupBytes,
              service.audioBackups().files(email)[storedNotes.indexOf(small)].bytes.size());
    EXPECT_EQ(backlog(*a), QStringList{overCap});
    EXPECT_TRUE(filesIn(a->tempDir()).isEmpty());

    // B has no copy of the note and is handed the one from A. What it contributes is its own
    // session and data key, so a correct result shows that another device can open the backup.
    auto b = device();
    const auto restored = runTask(started(*b).downloadFor(backedUp));
    ASSERT_TRUE(restored.has_value());
    EXPECT_EQ(QFileInfo(*restored).absolutePath(), QDir(b->appData() + "/audio_cache").absolutePath());
    EXPECT_TRUE(restored->endsWith(*backedUp.audioBackupId + ".m4a"));
    EXPECT_EQ(readFileBytes(*restored), spoken);
    // The restored audio is plain again, so file and folder are readable by their owner alone.
    EXPECT_EQ(modeOf(*restored), 0600u);
    EXPECT_EQ(modeOf(b->appData() + "/audio_cache"), 0700u);
    EXPECT_TRUE(filesIn(b->tempDir()).isEmpty());
    // Exactly one file, so no partial or temporary download stays next to it.
    EXPECT_EQ(filesIn(b->appData() + "/audio_cache"), QStringList{QFileInfo(*restored).fileName()});
}

TEST_F(AudioBackupTest, WithoutKeepingRecordingsAPassAsksTheServiceNothing) {
    auto a = device();
    // Set before the backup starts, so that its very first pass already sees it.
    a->container.read(captureSettingsProvider)->setKeepSourceAudio(false);
    noteWithRecording(*a, "kept.m4a", "audio");
    AudioBackupController& backup = started(*a);
    EXPECT_EQ(backup.status().phase, AudioBackupPhase::idle);
    EXPECT_EQ(uploads(), 0);
    // Removes the requests made while signing up, so the empty list below speaks for the retry
    // alone. The retry must not even ask for the list of backups.
    service.clearRequests();
    runTask(backup.runRetry());
    EXPECT_TRUE(service.requests().isEmpty());
}

TEST_F(AudioBackupTest, EachServiceAnswerEndsThePassAsItShould) {
    // The scripted answer meets the first upload of a pass with two notes. The remaining fields
    // give the phase the pass ends in, the line it logs, how many notes still wait, and whether
    // later local changes are kept from starting an upload.
    struct Case {
        const char* name;
        ServiceAnswer answer;
        AudioBackupPhase phase;
        QString logged;
        int leftInBacklog;
        bool held;
    };
    // A 413 concerns one file, so the pass goes on, the second note is uploaded and 1 is left. The
    // other answers would meet the next file as well, so the pass stops at the first and 2 are
    // left. Only full storage also holds back later passes.
    const Case cases[] = {
        {"refused file", ServiceAnswer::json(413, R"({"error":"file_too_large"})"), AudioBackupPhase::idle,
         "audio-backup.phase upload-error 413 file_too_large", 1, false},
        {"storage full", ServiceAnswer::json(429, R"({"error":"storage_full"})"), AudioBackupPhase::overCap,
         "audio-backup.phase upload-error 429 storage_full", 2, true},
        {"unreachable", ServiceAnswer::dropped(), AudioBackupPhase::waitingForNetwork,
         "audio-backup.phase upload-error 0 network error: ", 2, false},
        {"other refusal", ServiceAnswer::json(500, R"({"error":"boom"})"), AudioBackupPhase::error,
         "audio-backup.phase upload-error 500 boom", 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto a = device();
        noteWithRecording(*a, "first.m4a", "one");
        noteWithRecording(*a, "second.m4a", "two");
        // Qt sends a request once more when its connection closes before any answer.
        service.scriptNext("POST", "/audio/backup", c.answer, c.answer.dropConnection ? 2 : 1);
        // The first pass uses up the scripted answers, so the passes after it reach the real
        // service.
        AudioBackupController& backup = started(*a);
        EXPECT_EQ(backup.status().phase, c.phase);
        // For an unreachable service the expected text stops after "network error: ", whatever
        // error text follows it.
        EXPECT_TRUE(a->logText().contains(c.logged)) << a->logText().toStdString();
        EXPECT_EQ(backlog(*a).size(), c.leftInBacklog);

        // A local change starts a pass 5 s later, unless uploads are held.
        service.clearRequests();
        noteWithRecording(*a, "third.m4a", "three");
        // Moves the manual clock to the end of the debounce, so the pass is due without a real
        // wait.
        clock.advance(AudioBackupController::debounceMs);
        settle();
        EXPECT_EQ(uploads() > 0, !c.held);
        if (c.held) {
            // Only a resume, the network returning or a retry releases the hold.
            EXPECT_EQ(backup.status().phase, AudioBackupPhase::overCap);
            backup.resumed();
            settle();
        }
        // By now a pass has run against the real service in each case, so the two notes left over
        // and the third one are all backed up.
        EXPECT_EQ(backup.status().phase, AudioBackupPhase::idle);
        EXPECT_TRUE(backlog(*a).isEmpty());
        runTask(a->account().signOut());
        // Tasks still running are allowed to end before the device they work on goes out of scope.
        settle();
    }
}

// The reachability monitor asks the system bus when loaded: a run stays clear of it until the
// backup first has a signed-in session, then loads it once, whatever the account does next.
TEST(AudioBackupReachabilityTest, TheMonitorLoadsOnceWhenTheFirstSessionStarts) {
    // Covers both orders: the session may exist before the controller is followed, or begin
    // afterwards.
    for (const bool signedInFirst : {false, true}) {
        SCOPED_TRACE(signedInFirst ? "signed in when followed" : "signed out when followed");
        ProviderContainer container;
        const auto account = container.read(accountControllerProvider);
        const auto signIn = [&account](AccountStatus status) {
            // The state is set directly, with no service involved, and the events are processed so
            // that listeners have reacted before the next check.
            account->set(AccountState{status, {}});
            processEvents();
        };
        if (signedInFirst) signIn(AccountStatus::signedIn);
        int loads = 0;
        // Counts the loads and answers null, as on a system that offers no monitor.
        LazyReachability reachability([&loads]() -> QNetworkInformation* {
            ++loads;
            return nullptr;
        });
        AudioBackupController::Services services;
        services.account = account;
        AudioBackupController controller(services);
        reachability.follow(&controller);
        // An existing session loads the monitor at once; otherwise nothing is loaded until the
        // first sign-in below.
        EXPECT_EQ(loads, signedInFirst ? 1 : 0);

        signIn(AccountStatus::signedOut);
        signIn(AccountStatus::signedIn);
        signIn(AccountStatus::signedOut);
        signIn(AccountStatus::signedIn);
        // Still 1 after two more sign-ins. As the loader answered null, this also shows that a
        // failed load is remembered and not tried again for each session.
        EXPECT_EQ(loads, 1);
        // Without a monitor the network cannot be told, which allows uploads.
        EXPECT_EQ(reachability.online(), std::nullopt);
    }
}

TEST_F(AudioBackupTest, WithoutANetworkItWaitsAndTheNetworkReturningStartsAPass) {
    auto a = device();
    // Must come before the start, or the first pass would already upload.
    a->online = false;
    noteWithRecording(*a, "kept.m4a", "audio");
    AudioBackupController& backup = started(*a);
    EXPECT_EQ(backup.status().phase, AudioBackupPhase::waitingForNetwork);
    // The pass does not try and fail; it makes no upload request at all.
    EXPECT_EQ(uploads(), 0);

    // The device's own answer changes before the change is announced, so the pass this starts does
    // not meet two different answers.
    a->online = true;
    backup.networkChanged(true);
    settle();
    EXPECT_EQ(backup.status().phase, AudioBackupPhase::idle);
    EXPECT_EQ(uploads(), 1);
    EXPECT_TRUE(backlog(*a).isEmpty());
}

TEST_F(AudioBackupTest, AStalledUploadIsAbandonedAsANetworkFailureAndStaysPending) {
    auto a = device();
    // A short limit, because this timeout runs in real time and not on the manual clock.
    a->stalledTransferMs = 300;
    noteWithRecording(*a, "kept.m4a", "audio");
    // Holding two requests means that a repeated one would stall as well and could not succeed
    // unnoticed.
    service.holdNext("POST", "/audio/backup", 2);
    AudioBackupController& backup = started(*a);
    // The upload ends like one to an unreachable service: no answer came, so the logged status is
    // 0 and the note stays in the backlog for a later pass.
    EXPECT_EQ(backup.status().phase, AudioBackupPhase::waitingForNetwork);
    EXPECT_TRUE(a->logText().contains("audio-backup.phase upload-error 0 network error: "));
    EXPECT_EQ(backlog(*a).size(), 1);
    EXPECT_TRUE(filesIn(a->tempDir()).isEmpty());
    // The held requests are never released here, so the service is shut down while the device
    // still exists.
    service.stop();
}

TEST_F(AudioBackupTest, AFailureOutsideTheServiceSkipsThatNoteAndIsLogged) {
    auto a = device();
    // The temporary folder is a file, so no recording can be sealed.
    writeFileBytes(a->tempDir(), "in the way");
    noteWithRecording(*a, "kept.m4a", "audio");
    AudioBackupController& backup = started(*a);
    // A local failure passes over the note and lets the pass end normally, whereas a 500 from the
    // service ends it in the error phase.
    EXPECT_EQ(backup.status().phase, AudioBackupPhase::idle);
    EXPECT_TRUE(a->logText().contains("audio-backup.phase skipped-note CryptoFileError"))
        << a->logText().toStdString();
    EXPECT_EQ(backlog(*a).size(), 1);
    // Sealing comes before sending, so a recording that cannot be sealed causes no request.
    EXPECT_EQ(uploads(), 0);
}

// The upload is answered successfully only after the stop or the sign-out, and that late success
// must not be written to the note.
TEST_F(AudioBackupTest, StoppingOrSigningOutDuringAnUploadRecordsNothingMore) {
    for (const bool signOut : {false, true}) {
        SCOPED_TRACE(signOut ? "signing out" : "stop()");
        auto a = device();
        const QString id = noteWithRecording(*a, "kept.m4a", "audio");
        service.holdNext("POST", "/audio/backup");
        AudioBackupController& backup = a->backup();
        // started() cannot be used here: it waits for running tasks to end, and the held upload
        // would keep it waiting for its full minute.
        ASSERT_TRUE(QTest::qWaitFor([&] { return service.heldCount() == 1; }, 5000));
        EXPECT_EQ(backup.status().phase, AudioBackupPhase::working);
        if (signOut) {
            runTask(a->account().signOut());
        } else {
            backup.stop();
        }
        // Released only after the stop, so the answer arrives at a pass that has already been
        // called off.
        service.releaseHeld();
        settle();
        EXPECT_EQ(backup.status().phase, AudioBackupPhase::disabled);
        // Left out after a sign-out, which resets the notes: the note would no longer be there to
        // dereference.
        if (!signOut) EXPECT_FALSE(note(*a, id).audioBackupId.has_value());
        // Calling an upload off is not a failure and must not be logged as one.
        EXPECT_FALSE(a->logText().contains("upload-error"));
        EXPECT_TRUE(filesIn(a->tempDir()).isEmpty());
        // In the stop() case the device is still signed in, so it signs out here and both rounds
        // end alike.
        if (!signOut) runTask(a->account().signOut());
        settle();
    }
}

TEST_F(AudioBackupTest, BackupsOfNotesDeletedForGoodGoAtTheNextStartAndUnknownOnesStay) {
    auto a = device();
    const QString deleted = noteWithRecording(*a, "gone.m4a", "audio");
    const QString kept = noteWithRecording(*a, "kept.m4a", "more audio");
    // The first pass uploads both recordings, which gives the later start something to remove.
    started(*a);
    ASSERT_EQ(service.audioBackups().files(email).size(), 2);
    // These two entries are placed at the service directly, with ids no device made. The second
    // value is the note id, and neither one names a note the device ever had.
    service.audioBackups().add(email, {"../../etc", "../../notes", "VLAB"});
    service.audioBackups().add(email, {"ab-x", deleted + "/..", "VLAB"});

    runTask(a->trashRepository()->deleteNote(deleted));
    // Drops the controller so that the next use builds a new one; the removal belongs to its start
    // and not to the deletion itself.
    a->container.invalidate(audioBackupControllerProvider);
    started(*a);
    QStringList left;
    for (const auto& file : service.audioBackups().files(email)) left << file.noteId;
    // The deleted note's own backup is gone, while the entry whose note id is that id plus "/.."
    // stays. Ids must therefore match as a whole, not by their beginning.
    EXPECT_EQ(left, (QStringList{kept, "../../notes", deleted + "/.."}));
    EXPECT_TRUE(filesIn(a->appData() + "/audio_cache").isEmpty());
}

TEST_F(AudioBackupTest, IdsAndExtensionsFromDataNeverLeadOutsideTheAppsFolders) {
    auto a = device();
    const QString id = noteWithRecording(*a, "kept.m4a", "audio");
    AudioBackupController& backup = started(*a);
    const Note backedUp = note(*a, id);
    ASSERT_TRUE(backedUp.audioBackupId.has_value());
    const QString cache = QDir(a->appData() + "/audio_cache").absolutePath();

    // The extension comes from the recording's name only when it is short letters or digits.
    struct Extension {
        std::optional<QString> audioPath;
        QString suffix;
    };
    // Just the last part of the path counts: in "/x/rec.a/b" the dot sits in a folder name, so "b"
    // has no extension and .m4a is used. "toolong" is too long and "w v" holds a blank, so both
    // fall back as well, as does a note without a path.
    for (const Extension& e : {Extension{"/elsewhere/rec.wav", ".wav"}, Extension{"rec.m4a", ".m4a"},
                               Extension{std::nullopt, ".m4a"}, Extension{"/x/rec.toolong", ".m4a"},
                               Extension{"/x/rec.wav/../../../evil", ".m4a"}, Extension{"/x/rec.a/b", ".m4a"},
                               Extension{"/x/rec.w v", ".m4a"}}) {
        Note restoring = backedUp;
        restoring.audioPath = e.audioPath;
        const auto path = runTask(backup.downloadFor(restoring));
        ASSERT_TRUE(path.has_value());
        EXPECT_EQ(QFileInfo(*path).absolutePath(), cache);
        // The name is the backup id plus the extension, so nothing else from the recording's path
        // reaches the file system.
        EXPECT_EQ(QFileInfo(*path).fileName(), *backedUp.audioBackupId + e.suffix);
    }

    // Ids fit for no file name are refused before anything is written.
    const QStringList before = filesIn(cache);
    struct Hostile {
        QString noteId;
        QString backupId;
    };
    // Each row spoils one id and keeps the other valid, so each of the two has to be checked by
    // itself. Parent steps, both kinds of slash and an empty id are covered.
    for (const Hostile& h :
         {Hostile{id, "../../outside"}, Hostile{id, ".."}, Hostile{id, "a/b"}, Hostile{id, ""},
          Hostile{id, "x\\y"}, Hostile{"../../outside", *backedUp.audioBackupId},
          Hostile{"..", *backedUp.audioBackupId}}) {
        Note hostile = backedUp;
        hostile.id = h.noteId;
        hostile.audioBackupId = h.backupId;
        // The exact type matters: the ids are turned away by a check, not by a download or a
        // decryption that happens to fail.
        EXPECT_THROW(runTask(backup.downloadFor(hostile)), AudioBackupStateError)
            << h.noteId.toStdString() << " " << h.backupId.toStdString();
    }
    EXPECT_EQ(filesIn(cache), before);
    EXPECT_TRUE(filesIn(a->tempDir()).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(a->folder.file("outside")));

    // A synced recording path outside the app's folder of kept recordings is never read.
    const QString foreign = a->folder.file("foreign.m4a");
    writeFileBytes(foreign, "not ours");
    // The note carries the foreign path in the same field as any recording, as a synced note
    // could.
    const QString foreignNote = noteWithPath(*a, foreign);
    service.clearRequests();
    runTask(backup.runRetry());
    EXPECT_EQ(uploads(), 0);
    // The note is passed over but not marked as done. The first note is missing from the list
    // because its recording was uploaded at the start.
    EXPECT_EQ(backlog(*a), QStringList{foreignNote});
}

TEST_F(AudioBackupTest, ADownloadThatCannotBeOpenedLeavesNothingBehind) {
    auto a = device();
    const QString id = noteWithRecording(*a, "kept.m4a", randomBytes(10'000));
    AudioBackupController& backup = started(*a);
    const Note backedUp = note(*a, id);
    const QByteArray sealed = service.audioBackups().files(email).front().bytes;

    const QString plain = a->folder.file("plain");
    // This file is properly sealed, but with a random key, so the key is the sole reason it cannot
    // be opened.
    const QString foreign = a->folder.file("foreign.vab");
    writeFileBytes(plain, "someone else's audio");
    AudioCipher::encryptFile(plain, foreign, SyncCrypto::randomKey());

    struct Case {
        const char* name;
        ServiceAnswer answer;
    };
    // The json helper serves as a quick way to build an answer; the content type is replaced right
    // after.
    ServiceAnswer truncated = ServiceAnswer::json(200, sealed.left(sealed.size() / 2));
    truncated.contentType = "application/octet-stream";
    // Announces the full length while the body holds half of it, so the download breaks off early
    // and does not look like a complete short file.
    truncated.announcedLength = sealed.size();
    ServiceAnswer notSealed = ServiceAnswer::json(200, "RIFF....WAVE");
    notSealed.contentType = "application/octet-stream";
    ServiceAnswer otherKey = ServiceAnswer::json(200, readFileBytes(foreign));
    otherKey.contentType = "application/octet-stream";
    const Case cases[] = {{"not an encrypted audio file", notSealed},
                          {"sealed with another key", otherKey},
                          {"broken off mid-stream", truncated},
                          {"refused", ServiceAnswer::json(404, R"({"error":"not_found"})")}};
    const QString cache = a->appData() + "/audio_cache";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Scripted twice, so a request that is sent again gets the same bad answer and not the
        // real file.
        service.scriptNext("GET", "/audio/backup/" + backedUp.audioBackupId->toUtf8(), c.answer, 2);
        // The cases fail at different stages, so the type of the exception is left open; what they
        // share is that nothing may remain on disk.
        EXPECT_ANY_THROW(runTask(backup.downloadFor(backedUp)));
        EXPECT_TRUE(filesIn(cache).isEmpty()) << filesIn(cache).join(", ").toStdString();
        EXPECT_TRUE(filesIn(a->tempDir()).isEmpty());
        // Removes an answer that was not used up, which would otherwise spoil the next case or the
        // real download at the end.
        service.clearScripts();
    }
    // And the real one still restores.
    EXPECT_TRUE(runTask(backup.downloadFor(backedUp)).has_value());
}

}  // namespace
}  // namespace vellis
