/*
 * Takes devices through their first sync with one account on a loopback service and checks what
 * each ends up holding. Device A signs up, writes a note and uploads it; B, and once C, then sign
 * in and pull, with or without local notes that need a merge choice. Sign-in comes before
 * startSync, and a test waits on the count of ended passes before it looks at the result. The
 * service and its clock are shared by the devices, while preferences, note store and prompt belong
 * to each device.
 */
#include "features/account/AccountDevices.h"

#include "base/framework/RunDetached.h"
#include "core/sync/SyncStore.h"
#include "core/sync/controller/SyncController.h"
#include "core/sync/engine/SyncService.h"
#include "core/sync/engine/SyncStoreWatermarks.h"
#include "features/notes/providers/OpenNoteStore.h"

#include <QTest>

namespace vellis::testing {
namespace {

const QString kEmail = QStringLiteral("ann@example.com");
const QString kPassword = QStringLiteral("correct horse");

// A device with the account controller of AccountDevices.h and a sync controller over its note
// store, talking to the loopback service. Its timers never move, so passes run only when a test
// asks for one (or at start).
struct SyncingDevice : Device {
    using Device::Device;
    // The state listener writes to passesEnded and wasSyncing, which are declared after sync and
    // so would be destroyed before it. Resetting sync here ends the controller while both still
    // exist.
    ~SyncingDevice() { sync.reset(); }

    NoteRepository& repository() { return *runTask(container.future(noteRepositoryProvider)); }
    NotebookRepository& notebookRepository() {
        return *runTask(container.future(notebookRepositoryProvider));
    }
    TrashRepository& trashRepository() { return *runTask(container.future(trashRepositoryProvider)); }

    void startSync() {
        SyncController::Services services;
        // The empty deleter makes this a borrowed pointer: the device keeps ownership of the
        // account controller. The device must have been started before, or the pointer would be
        // null.
        services.account = std::shared_ptr<AccountController>(controller.get(), [](AccountController*) {});
        services.noteStore = [this]() -> QCoro::Task<SyncController::NoteStore> {
            const std::shared_ptr<OpenNoteStore> open = co_await container.future(noteStoreProvider);
            // Each pointer shares ownership of the whole OpenNoteStore while pointing at one part
            // of it, so the store stays open as long as the sync controller holds any of the
            // three.
            co_return SyncController::NoteStore{
                std::shared_ptr<VellisDatabase>(open, open->db.get()),
                std::shared_ptr<NotebookRepository>(open, open->repositories.notebooks.get()),
                std::shared_ptr<SyncHousekeeping>(open, open->repositories.housekeeping.get())};
        };
        services.preferences = preferences;
        services.mergePrompt = prompt;
        services.serviceFactory = [address = service.baseAddress()](SyncController::EngineParts parts) {
            SyncServiceOptions options;
            options.baseAddress = address;
            return std::make_unique<SyncService>(parts.database, parts.housekeeping, parts.watermarks,
                                                 std::move(parts.tokenProvider), std::move(parts.dataKey),
                                                 options);
        };
        services.clock = &clock;
        services.timers = &timers;
        services.log = &log;
        sync = std::make_unique<SyncController>(std::move(services));
        // With the note store already open, the first pass may have begun during construction.
        wasSyncing = sync->state().phase == SyncPhase::syncing;
        // Counts the moments when the phase leaves syncing, whether for idle or for error. The
        // phases idle, syncing, syncing, idle add one; a change from idle to error adds nothing.
        QObject::connect(sync.get(), &StateNotifier::changed, [this] {
            const bool syncing = sync->state().phase == SyncPhase::syncing;
            if (wasSyncing && !syncing) ++passesEnded;
            wasSyncing = syncing;
        });
    }
    // Waits until `count` passes (or merges) have ended since the controller was built.
    void waitForPasses(int count) {
        // The count is a running total, so a later wait has to ask for the earlier total plus one.
        // On a timeout the message carries the count, phase, error and log, and the test goes on.
        EXPECT_TRUE(QTest::qWaitFor([&] { return passesEnded >= count; }, 15000))
            << passesEnded << " phase " << int(sync->state().phase) << " "
            << sync->state().error.value_or("-").toStdString() << logText().toStdString();
        processEvents();
    }
    QStringList notebookIds() {
        QStringList ids;
        for (const Notebook& notebook : runTask(notebookRepository().getNotebooks())) ids << notebook.id;
        ids.sort();
        return ids;
    }
    QStringList noteIds() {
        QStringList ids;
        for (const Note& note : runTask(repository().getAllNotes(true, NoteSort::dateCreated)))
            ids << note.id;
        // Sorting makes the lists of two devices comparable whatever order their stores return.
        ids.sort();
        return ids;
    }
    // Makes a new notebook on each call and puts the note in it, so a device gains one notebook
    // and one note. Returns the note's id.
    QString addNote(const QString& notebookName, const QString& text) {
        const QString notebook = runTask(notebookRepository().createNotebook(notebookName));
        return runTask(repository().createNote(notebook, std::nullopt, text, NoteStyle::outline,
                                               {NoteBlock{QString(), NoteBlockType::paragraph, text, 0}}));
    }

    ManualClock timers;
    std::shared_ptr<MergePromptController> prompt = std::make_shared<MergePromptController>();
    std::unique_ptr<SyncController> sync;
    bool wasSyncing = false;
    int passesEnded = 0;
};

class FirstSync : public ::testing::Test {
protected:
    FirstSync() {
        // The manual clock counts milliseconds and the service takes seconds, hence the division.
        service.accounts().setClock([this] { return clock.nowMs() / 1000; });
    }

    // A signs up with a note of its own and finishes its first sync.
    QString signUpAWithANote() {
        // The note is written before startSync, so the first pass already finds it locally and has
        // something to upload.
        AccountController& account = a.start();
        runTask(account.startEmailVerification(kEmail));
        runTask(account.signUp(kEmail, kPassword, QString::fromLatin1(AccountBook::emailCode)));
        const QString note =
            a.addNote(QStringLiteral("Field notes"), QStringLiteral("seven herons by the weir"));
        a.startSync();
        a.waitForPasses(1);
        return note;
    }
    static void signIn(SyncingDevice& device) {
        // A device that signed out earlier keeps its controller and signs in again with it;
        // starting it twice is avoided.
        if (!device.controller) device.start();
        runTask(device.controller->signIn(kEmail, kPassword));
    }

    // Members are destroyed in reverse order: the devices go first, then the service they talk to,
    // then the clock that the service reads.
    ManualClock clock;
    LoopbackAccountService service;
    SyncingDevice a{service, clock};
    SyncingDevice b{service, clock};
};

TEST_F(FirstSync, LocalNotesAgainstAnEmptyAccountArePushedWithoutAsking) {
    const QString note = signUpAWithANote();
    EXPECT_FALSE(a.prompt->state());
    EXPECT_TRUE(SyncStore(*a.preferences).firstSyncDone());
    EXPECT_EQ(service.syncLog().items(kEmail).size(), 1);
    EXPECT_EQ(a.sync->state().phase, SyncPhase::idle);
    EXPECT_TRUE(a.sync->state().lastSyncedAt);
    EXPECT_EQ(a.noteIds(), QStringList{note});
}

TEST_F(FirstSync, AnEmptyNotesNotebookGivesWayToTheAccountsNotebooksWithoutAsking) {
    const QString note = signUpAWithANote();
    signIn(b);
    // Opening the note store gives a new device one notebook before any sync. That notebook alone
    // must not count as local content that calls for a merge choice.
    ASSERT_EQ(b.notebookIds().size(), 1) << "only the empty Notes";
    b.startSync();
    b.waitForPasses(1);

    EXPECT_FALSE(b.prompt->state());
    EXPECT_TRUE(SyncStore(*b.preferences).firstSyncDone());
    EXPECT_EQ(b.notebookIds(), a.notebookIds());
    EXPECT_EQ(b.noteIds(), QStringList{note});
    EXPECT_EQ(b.sync->state().phase, SyncPhase::idle);
}

TEST_F(FirstSync, NotesOnBothSidesWaitForTheChoiceAndDiscardLocalMovesThemToTheTrash) {
    const QString remoteNote = signUpAWithANote();
    signIn(b);
    const QString localNote = b.addNote(QStringLiteral("Kitchen"), QStringLiteral("sourdough timings"));
    // Taken before the sync starts, this list holds the notebook the store came with as well as
    // Kitchen. Discarding the local side has to move both to the trash.
    const QStringList localNotebooks = b.notebookIds();
    b.startSync();
    b.waitForPasses(1);
    ASSERT_TRUE(b.prompt->state());
    EXPECT_EQ(b.sync->state().phase, SyncPhase::idle);
    EXPECT_FALSE(SyncStore(*b.preferences).firstSyncDone());

    // With the recorded requests cleared, what follows comes from syncNow alone. While the choice
    // is open, it must return without touching a sync endpoint.
    service.clearRequests();
    runTask(b.sync->syncNow());
    for (const RecordedRequest& request : service.requests())
        EXPECT_FALSE(request.endpoint().startsWith("/sync")) << request.endpoint().toStdString();

    runTask(b.sync->carryOutMerge(MergeStrategy::discardLocal));
    EXPECT_FALSE(b.prompt->state());
    EXPECT_TRUE(SyncStore(*b.preferences).firstSyncDone());
    EXPECT_EQ(b.noteIds(), QStringList{remoteNote});
    EXPECT_EQ(b.notebookIds(), a.notebookIds());
    QStringList trashed;
    for (const Notebook& notebook : runTask(b.trashRepository().getTrashedNotebooks()))
        trashed << notebook.id;
    trashed.sort();
    EXPECT_EQ(trashed, localNotebooks);
    // getNote still finds a trashed note, whereas the list behind noteIds leaves it out. The two
    // checks together tell trashing from deletion.
    EXPECT_TRUE(runTask(b.repository().getNote(localNote))) << "kept in the trash, recoverable";
    EXPECT_EQ(b.sync->state().phase, SyncPhase::idle);
}

TEST_F(FirstSync, AFailedMergeShowsItsErrorAndKeepsTheLocalNotes) {
    signUpAWithANote();
    signIn(b);
    const QString localNote = b.addNote(QStringLiteral("Kitchen"), QStringLiteral("sourdough timings"));
    b.startSync();
    b.waitForPasses(1);
    ASSERT_TRUE(b.prompt->state());

    // The scripted 503 answers the next push. carryOutMerge returns normally all the same: the
    // failure shows in the sync state and the log instead of being thrown.
    service.scriptNext("POST", "/sync/push", ServiceAnswer::json(503, R"({"error":"maintenance"})"));
    runTask(b.sync->carryOutMerge(MergeStrategy::keepSeparate));
    EXPECT_EQ(b.sync->state().phase, SyncPhase::error);
    EXPECT_TRUE(b.sync->state().error.value_or(QString()).contains("maintenance"));
    EXPECT_TRUE(b.logText().contains("sync.fail SyncApiException")) << b.logText().toStdString();
    EXPECT_TRUE(b.noteIds().contains(localNote));
    EXPECT_FALSE(b.prompt->state());
}

TEST_F(FirstSync, AMergeAnswerAfterSignOutDoesNothing) {
    signUpAWithANote();
    signIn(b);
    const QString localNote = b.addNote(QStringLiteral("Kitchen"), QStringLiteral("sourdough timings"));
    b.startSync();
    b.waitForPasses(1);
    ASSERT_TRUE(b.prompt->state());

    runTask(b.controller->signOut());
    EXPECT_EQ(b.sync->state(), SyncStatus{});
    // Cleared after the sign-out, so that requests made by signing out itself are not taken for
    // requests of the merge.
    service.clearRequests();
    runTask(b.sync->carryOutMerge(MergeStrategy::discardLocal));
    EXPECT_TRUE(service.requests().isEmpty());
    EXPECT_EQ(b.sync->state(), SyncStatus{});
}

// Signing out while the service holds a pull page: the pass ends first and stores nothing, so
// the cleared watermarks stay cleared and the next sign-in brings every note back.
TEST_F(FirstSync, SigningOutDuringAPassLeavesNothingBehindAndSigningInAgainRestoresEverything) {
    const QString first = signUpAWithANote();
    signIn(b);
    b.startSync();
    b.waitForPasses(1);
    // Uploading a second note from A gives B's next pull something new, which would be stored if
    // the interrupted pass carried on.
    const QString second = a.addNote(QStringLiteral("Travel"), QStringLiteral("platform 9"));
    runTask(a.sync->syncNow());

    service.holdNext("GET", "/sync/pull");
    service.clearRequests();
    // Run detached because the held answer would keep runTask waiting, and the test has to sign
    // out in the meantime.
    runDetached(b.sync->syncNow(), b.log);
    ASSERT_TRUE(service.waitForRequests(1));
    ASSERT_EQ(service.heldCount(), 1) << "the pull is held";
    runTask(b.controller->signOut());
    // The answer is released after the sign-out has completed, so a pass still listening would now
    // receive its page.
    service.releaseHeld();
    processEvents();

    for (const char* key : {SyncStore::cursorKey, SyncStore::pushCursorKey, SyncStore::pushedHlcKey,
                            SyncStore::firstDoneKey, SyncStore::firstLocalKey})
        EXPECT_FALSE(b.preferences->read(QString::fromLatin1(key)).has_value()) << key;
    ASSERT_EQ(b.notebookIds().size(), 1);
    EXPECT_TRUE(b.noteIds().isEmpty());
    EXPECT_EQ(b.sync->state(), SyncStatus{});

    // The interrupted pass may have raised the count already, so the wait is measured from here.
    // No syncNow follows: the sign-in itself has to start the pass.
    const int passesBefore = b.passesEnded;
    signIn(b);
    b.waitForPasses(passesBefore + 1);
    QStringList expected{first, second};
    expected.sort();
    EXPECT_EQ(b.noteIds(), expected);
    EXPECT_EQ(b.notebookIds(), a.notebookIds());
}

// After an account reset the log starts empty; notes that another device wrote and that only A
// still holds reach the new log with A's first sync.
TEST_F(FirstSync, AfterAResetTheFirstSyncUploadsNotesOtherDevicesWrote) {
    signUpAWithANote();
    signIn(b);
    b.startSync();
    b.waitForPasses(1);
    const QString fromB = b.addNote(QStringLiteral("From B"), QStringLiteral("written on the laptop"));
    // The order matters: B uploads its note first, then A fetches it. B's later sign-out leaves A
    // as the device that still holds it.
    runTask(b.sync->syncNow());
    runTask(a.sync->syncNow());
    ASSERT_TRUE(a.noteIds().contains(fromB));
    runTask(b.controller->signOut());

    // A's session ends with its notes kept; then A resets the account.
    a.controller->set(AccountState{AccountStatus::signedOut, {}});
    runTask(a.controller->startEmailVerification(kEmail));
    runTask(a.controller->resetAccount(kEmail, kPassword, QString::fromLatin1(AccountBook::emailCode)));
    service.syncLog().reset();  // the service drops the account's log with the reset
    // The sync controller from before the reset is still running, so signing in through the reset
    // starts the new first pass without another startSync.
    a.waitForPasses(a.passesEnded + 1);
    ASSERT_TRUE(SyncStore(*a.preferences).firstSyncDone());

    // C starts with no notes of its own, so whatever it shows came from the service's new log.
    // Finding B's note there proves that A uploaded a note it had not written.
    SyncingDevice c{service, clock};
    signIn(c);
    c.startSync();
    c.waitForPasses(1);
    EXPECT_TRUE(c.noteIds().contains(fromB)) << c.noteIds().join(", ").toStdString();
    EXPECT_EQ(c.noteIds(), a.noteIds());
}

}  // namespace
}  // namespace vellis::testing
