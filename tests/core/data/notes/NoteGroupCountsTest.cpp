// The note counts kept per notebook and folder as notes change: after any write, local or merged,
// they equal a count of the notes themselves.
#include "NoteTreeFixture.h"

#include "core/data/notes/NoteRows.h"

#include <gtest/gtest.h>

#include <functional>

namespace vellis {
namespace {

using testing::runTask;

// Plays a history of writes against one database and, after each step, compares the stored
// per-group counts with a fresh count of the notes. The stored side and the recounted side both
// pass through the same line formatter, so a mismatch shows up as two differing string lists. The
// steps share their notes and a second device, and each one starts from what the one before it
// left, so their order matters. The upgrade test takes the counts and their triggers out of the
// file, sets its version back and reopens it, then expects the same lines again.
class NoteGroupCountsTest : public testing::TwoDeviceFixture {
protected:
    // "notebook/folder=count" lines, sorted; '' stands for no folder in both forms.
    QStringList lines(const QString& sql) {
        QStringList result;
        for (const SqlRow& row : rows(sql)) {
            // A row for notebook "w" with no folder and two notes becomes "w/=2".
            result << QStringLiteral("%1/%2=%3").arg(row.text(0), row.text(1)).arg(row.integer(2));
        }
        // Neither query has an ORDER BY, so sorting is what makes the two lists comparable.
        result.sort();
        return result;
    }
    QStringList kept() {
        // Rows are taken unfiltered. A group left behind with a count of 0 would give a line that
        // counted() cannot produce, so a group must leave the table with its last note.
        return lines(QStringLiteral("SELECT notebook_id, folder_id, notes FROM note_group_counts"));
    }
    QStringList counted() {
        // IFNULL turns a missing folder into the empty text used in the kept table, and the
        // grouping runs on that converted value.
        return lines(QStringLiteral("SELECT notebook_id, IFNULL(folder_id, ''), COUNT(*) FROM notes WHERE %1 "
                                    "GROUP BY 1, 2")
                         .arg(noterows::kLiveNotTrashed));
    }
};

TEST_F(NoteGroupCountsTest, FollowEveryKindOfWrite) {
    const QString work = newNotebook(QStringLiteral("Work"));
    const QString home = newNotebook(QStringLiteral("Home"));
    const QString ideas = newFolder(work, QStringLiteral("Ideas"));
    const QString plan = newNote(work, QStringLiteral("Plan"), ideas);
    const QString memo = newNote(work, QStringLiteral("Memo"));
    const QString list = newNote(home, QStringLiteral("List"));
    // Created on the other device, so this notebook is not here until a step pulls.
    const QString remoteBook = runTask(other.notebooks->createNotebook(QStringLiteral("Shared")));

    struct Step {
        const char* name;
        std::function<void()> run;
    };
    // The lambdas capture by reference and are called in this order: the note list, for example,
    // is trashed and restored here before the other device deletes it.
    const std::vector<Step> steps = {
        {"move into a folder", [&] { runTask(repository.moveNote(memo, work, ideas)); }},
        {"move to another notebook", [&] { runTask(repository.moveNote(plan, home, std::nullopt)); }},
        {"edit that changes no group", [&] { runTask(repository.setPinned(list, true)); }},
        {"trash a note", [&] { runTask(trashRepository.trashNote(list)); }},
        {"restore it", [&] { runTask(trashRepository.restoreNote(list)); }},
        {"delete a note", [&] { runTask(trashRepository.deleteNote(plan)); }},
        {"merge new notes from another device",
         [&] {
             runTask(other.notes->createNote(remoteBook, std::nullopt, QStringLiteral("Far"),
                                             NoteStyle::outline, {}));
             runTask(other.notes->createNote(remoteBook, std::nullopt, QStringLiteral("Away"),
                                             NoteStyle::outline, {}));
             pull();
         }},
        {"merge a move and a deletion",
         [&] {
             // Sent first, because memo and list were made on this device and the other one needs
             // them before it can move or delete them.
             push();
             runTask(other.notes->moveNote(memo, home, std::nullopt));
             runTask(other.trash->deleteNote(list));
             pull();
         }},
        {"trash a folder and empty the trash",
         [&] {
             // By now plan is deleted and memo has been moved to Home, so without a new note the
             // folder would be empty and trashing it would change no group.
             newNote(work, QStringLiteral("Inside"), ideas);
             runTask(trashRepository.trashFolder(ideas));
             runTask(trashRepository.emptyTrash());
         }},
        {"purge tombstones", [&] { runTask(housekeeping.vacuumTombstones()); }},
        {"reset to the default state", [&] { runTask(housekeeping.resetToDefaultState()); }},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        clock.advance(1000);
        step.run();
        // Checked inside the loop, so the trace names the first step after which the two sides
        // part.
        EXPECT_EQ(kept(), counted());
    }
}

// A file from before the kept counts gets them filled from its notes when it is brought up to date.
TEST_F(NoteGroupCountsTest, AnOlderFileIsCountedWhenUpgraded) {
    const QString work = newNotebook(QStringLiteral("Work"));
    newNote(work, QStringLiteral("One"), newFolder(work, QStringLiteral("Ideas")));
    newNote(work, QStringLiteral("Two"));
    runTask(trashRepository.trashNote(newNote(work, QStringLiteral("Gone"))));
    // Two groups with one note each: the folder Ideas and the notebook's top level. The trashed
    // note is in neither.
    const QStringList before = counted();
    // The triggers go together with the table, and the lower version number makes the next open
    // run the upgrade on a file that still holds notes.
    executeDirect(
        QStringLiteral("DROP TRIGGER note_group_counts_insert; DROP TRIGGER note_group_counts_update; "
                       "DROP TRIGGER note_group_counts_delete; DROP TABLE note_group_counts;"));
    executeDirect(QStringLiteral("PRAGMA user_version = 16"));
    // Closes the file first. Assignment alone would open the second connection while the old one
    // was still alive, since the right side is evaluated before the old object is released.
    database.reset();
    database = runTask(VellisDatabase::open(testing::kTestKey, testing::kTestNode,
                                            folder.file(QStringLiteral("vellis.db")), clock));

    EXPECT_EQ(kept(), before);
    // Keeps the comparison above from passing on two empty lists.
    EXPECT_EQ(before.size(), 2);
}

}  // namespace
}  // namespace vellis
