// Start-up housekeeping, the recording-backup bookkeeping and the sign-out reset.
#include "NoteTreeFixture.h"

#include <gtest/gtest.h>

#include <map>

namespace vellis {
namespace {

using testing::runTask;

// Runs the maintenance jobs against a database that holds both local rows and rows pulled from a
// second device. The tests set up notes through the repositories, bring them into the wanted state
// with direct column updates, call the job and compare the stored states afterwards. The states
// are "live", "trashed" and "tombstone", and much of the checking is about which of the three a
// job may touch. Failures are provoked with a trigger that refuses the write.
class SyncHousekeepingTest : public testing::TwoDeviceFixture {
protected:
    // Makes a note with no blocks, transcript or recording, just the pending flag. The repository
    // is a parameter so that either device can be the one that made it.
    QString pendingNote(NoteRepository& device, const QString& notebookId, const QString& title) {
        NewNoteOptions options;
        options.pending = true;
        return runTask(device.createNote(notebookId, std::nullopt, title, NoteStyle::outline, {}, options));
    }
};

TEST_F(SyncHousekeepingTest, PruningRemovesOnlyThisDevicesEmptyPlaceholders) {
    const QString nb = newNotebook(QStringLiteral("nb"));
    struct Case {
        const char* title;
        const char* change;  // applied to the note after it is made; empty for none
        const char* after;
    };
    // A placeholder goes when it is pending, not trashed, and has no recording, no backup and no
    // transcript. A transcript of spaces counts as none, but one that holds just a line break does
    // not, so that note stays.
    const std::vector<Case> cases = {
        {"empty", "", "tombstone"},
        {"blank transcript", "raw_transcript = '   '", "tombstone"},
        {"empty transcript", "raw_transcript = ''", "tombstone"},
        {"line break transcript", "raw_transcript = char(10)", "live"},
        {"words", "raw_transcript = 'said something'", "live"},
        {"recording", "audio_path = 'a.m4a'", "live"},
        {"backed up", "audio_backup_id = 'b1'", "live"},
        {"finished", "pending = 0", "live"},
        {"trashed", "deleted_at = 1", "trashed"},
    };
    std::map<QString, QString> ids;
    for (const Case& c : cases) {
        const QString id = pendingNote(repository, nb, QString::fromLatin1(c.title));
        // The SET clause comes from the table above and is put into the text, while the id is
        // bound as a parameter. Cases with an empty change keep the note as it was made.
        if (*c.change) execute(QStringLiteral("UPDATE notes SET %1 WHERE id = ?1").arg(c.change), {id});
        ids[c.title] = id;
    }
    // Another device's placeholder is a recording that may still be running there.
    const QString elsewhere =
        pendingNote(*other.notes, runTask(other.notebooks->createNotebook("theirs")), "theirs");
    // The pulled note is as empty as the first case, so the device it came from is the one thing
    // that can save it.
    pull();

    runTask(housekeeping.pruneDeadPendingNotes());

    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        EXPECT_EQ(state("notes", ids[c.title]), c.after);
    }
    EXPECT_EQ(state("notes", elsewhere), "live");
}

TEST_F(SyncHousekeepingTest, APlaceholderThatFailsToGoStaysWholeIsLoggedOnceAndTheOthersStillGo) {
    testing::TempFolder logFolder;
    EventLog log(clock);
    runTask(log.init(logFolder.path()));
    // A second set of repositories on the same database that writes its events to the log opened
    // above.
    NoteRepositories logged(*database, clock, log);

    const QString nb = newNotebook(QStringLiteral("nb"));
    const QString stuck = pendingNote(repository, nb, QStringLiteral("stuck"));
    // Made between the two that get stuck, so that a job which gave up at the first failure could
    // leave it behind.
    const QString dead = pendingNote(repository, nb, QStringLiteral("dead"));
    const QString alsoStuck = pendingNote(repository, nb, QStringLiteral("stuck too"));
    // The pattern matches "stuck" and "stuck too". The refused statement is the one that would
    // turn the note into a tombstone.
    executeDirect(QStringLiteral(
        "CREATE TRIGGER refuse BEFORE UPDATE OF is_deleted ON notes WHEN OLD.title LIKE 'stuck%' "
        "BEGIN SELECT RAISE(ABORT, 'no'); END"));
    runTask(logged.housekeeping->pruneDeadPendingNotes());

    for (const QString& id : {stuck, alsoStuck}) {
        EXPECT_EQ(state("notes", id), "live");
        // The full-text row is still there, so a failure undoes the whole removal of that note.
        // Otherwise the note would stay live but could not be found.
        EXPECT_EQ(count("notes_fts WHERE note_id = ?1", {id}), 1);
    }
    EXPECT_EQ(state("notes", dead), "tombstone");
    // The file is read directly below, so pending log writes have to be finished first.
    log.waitForWrites();
    QStringList events;
    // Drops the first space-separated field of each line and keeps the event, the error type and
    // the note id.
    for (const QString& line :
         QString::fromUtf8(testing::readFileBytes(logFolder.file(EventLog::currentFileName)))
             .split('\n', Qt::SkipEmptyParts))
        events << line.section(' ', 1);
    // Neither the order of the ids nor that of the failures is fixed, so both lists are sorted.
    // Comparing them whole also proves that each failure is logged once and that dead left no
    // line.
    events.sort();
    QStringList expected{"notes.prune-failed SqliteException note " + stuck,
                         "notes.prune-failed SqliteException note " + alsoStuck};
    expected.sort();
    EXPECT_EQ(events, expected);
}

TEST_F(SyncHousekeepingTest, SeedingMakesNotesOnlyWhenNoNotebookIsListed) {
    runTask(housekeeping.ensureSeeded());
    // The second call finds a listed notebook and does nothing, so seeding can run at each start.
    runTask(housekeeping.ensureSeeded());
    EXPECT_EQ(notebookNames(), QStringList{"Notes"});

    const QString notes = runTask(notebookRepository.getNotebooks()).front().id;
    runTask(trashRepository.trashNotebook(notes));
    runTask(housekeeping.ensureSeeded());
    EXPECT_EQ(notebookNames(), QStringList{"Notes"});
    // A trashed notebook does not count as listed, so a new Notes is made. The old one stays in
    // the trash, which makes two rows.
    EXPECT_EQ(count("notebooks"), 2);
}

TEST_F(SyncHousekeepingTest, ResetLeavesOneEmptyNotesNotebookAndNothingToSync) {
    const QString nb = newNotebook(QStringLiteral("Work"));
    const QString f = newFolder(nb, QStringLiteral("f"));
    const QString id = newNote(nb, QStringLiteral("note"), f);
    // The snapshot and the deleted note give the reset version rows and a tombstone to erase, so
    // the empty tables checked below are a real result.
    runTask(versionRepository.snapshotNote(id));
    runTask(trashRepository.deleteNote(newNote(nb, QStringLiteral("tombstoned"))));
    runTask(other.notebooks->createNotebook(QStringLiteral("theirs")));
    pull();

    runTask(housekeeping.resetToDefaultState());

    const QList<Notebook> notebooks = runTask(notebookRepository.getNotebooks());
    ASSERT_EQ(notebooks.size(), 1);
    EXPECT_EQ(notebooks[0].name, "Notes");
    EXPECT_EQ(notebooks[0].noteCount, 0);
    // Counts rows in any state. The old notebooks, the pulled one included, are physically gone
    // and not just marked as deleted.
    EXPECT_EQ(count("notebooks"), 1);
    for (const char* table : {"folders", "notes", "note_blocks", "note_versions", "notes_fts"}) {
        EXPECT_EQ(count(QString::fromLatin1(table)), 0) << table;
    }
    // What sync would push from here is the new notebook alone: no tombstones of the erased rows.
    const auto changeset =
        database->runBlocking([](SqlCrdt& crdt) { return crdt.getChangeset(crdt.nodeId()); });
    // The changeset is limited to this device's own node id. Leftover tombstones would be sent to
    // the account and delete the notes there too.
    EXPECT_EQ(recordCount(changeset), 1);
}

TEST_F(SyncHousekeepingTest, RecordingBackupBookkeeping) {
    const QString nb = newNotebook(QStringLiteral("nb"));
    const QString older = newNote(nb, QStringLiteral("older"));
    clock.advance(1000);
    const QString newer = newNote(nb, QStringLiteral("newer"));
    newNote(nb, QStringLiteral("no audio"));
    // Has a recording like the other two but is trashed below, so it must not be offered for
    // backup.
    const QString hidden = newNote(nb, QStringLiteral("hidden"));
    for (const QString& id : {older, newer, hidden}) {
        execute(
            QStringLiteral("UPDATE notes SET audio_path = 'x.m4a', audio_duration_ms = 5000 WHERE id = ?1"),
            {id});
    }
    runTask(trashRepository.trashNote(hidden));
    // Read before the clock moves on, so that any later write to updated_at would show as a
    // different value.
    const QString updatedAt = text("notes", newer, "updated_at");
    clock.advance(1000);

    // Newest first, without the trashed note and the one that has no audio.
    EXPECT_EQ(titles(runTask(housekeeping.notesNeedingAudioBackup())), (QStringList{"newer", "older"}));

    runTask(housekeeping.setAudioBackup(newer, QStringLiteral("backup-1"), 4096));
    EXPECT_EQ(titles(runTask(housekeeping.notesNeedingAudioBackup())), QStringList{"older"});
    const Note backedUp = *runTask(repository.getNote(newer));
    EXPECT_EQ(backedUp.audioBackupId, QStringLiteral("backup-1"));
    EXPECT_EQ(backedUp.audioBackupBytes, 4096);

    runTask(housekeeping.clearAudioBackup(newer));
    // Without a backup id the recording needs a backup again, so the note returns to the list.
    EXPECT_EQ(titles(runTask(housekeeping.notesNeedingAudioBackup())), (QStringList{"newer", "older"}));

    runTask(repository.deleteNoteAudio(newer));
    const Note cleared = *runTask(repository.getNote(newer));
    EXPECT_EQ(cleared.audioPath, std::nullopt);
    EXPECT_EQ(cleared.audioDurationMs, std::nullopt);
    // Setting and clearing the backup and deleting the audio are bookkeeping: none of them may
    // make the note look edited.
    EXPECT_EQ(text("notes", newer, "updated_at"), updatedAt);
}

TEST_F(SyncHousekeepingTest, TombstoneCheck) {
    const QString nb = newNotebook(QStringLiteral("nb"));
    const QString live = newNote(nb, QStringLiteral("live"));
    const QString trashed = newNote(nb, QStringLiteral("trashed"));
    runTask(trashRepository.trashNote(trashed));
    const QString deleted = newNote(nb, QStringLiteral("deleted"));
    runTask(trashRepository.deleteNote(deleted));
    EXPECT_FALSE(runTask(housekeeping.isNoteTombstoned(live)));
    // Trashed is not tombstoned, as the note can still be restored. An id with no row at all is
    // not a tombstone either.
    EXPECT_FALSE(runTask(housekeeping.isNoteTombstoned(trashed)));
    EXPECT_TRUE(runTask(housekeeping.isNoteTombstoned(deleted)));
    EXPECT_FALSE(runTask(housekeeping.isNoteTombstoned(QStringLiteral("unknown"))));
}

}  // namespace
}  // namespace vellis
