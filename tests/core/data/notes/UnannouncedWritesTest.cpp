#include "NoteStoreFixture.h"
#include "core/data/database/TableChanges.h"

#include <QSignalSpy>

#include <functional>

using namespace vellis;
using namespace vellis::testing;

namespace {

class UnannouncedWritesTest : public NoteStoreFixture {};

}  // namespace

// Writes kept from sync on purpose (no tombstones, or rows outside replication) still change what
// views show, so views hear of them while the replicated announcement stays silent about them.
TEST_F(UnannouncedWritesTest, ReachTheViewsButNeverTheReplicatedAnnouncement) {
    const QString notebookId = addNotebook("nb");
    const QString noteId = addNote(notebookId, "Groceries", {paragraph("milk")});
    tombstoneNote(addNote(notebookId, "Old"));
    clock.advance(31LL * 24 * 60 * 60 * 1000);
    processEvents();

    const QSet<QString> everyTable{"notebooks",   "folders",       "notes",
                                   "note_blocks", "note_versions", "notes_fts"};
    struct Case {
        const char* write;
        std::function<void()> run;
        QSet<QString> viewsHear;
        QStringList syncHears;  // the replicated tables of the one announcement sync gets, if any
    };
    const std::vector<Case> cases = {
        {"full-text rows rewritten",
         [&] { runTask(housekeeping.rebuildFtsForNotes({noteId})); },
         {"notes_fts"},
         {}},
        {"tombstones purged",
         [&] { EXPECT_EQ(runTask(housekeeping.vacuumTombstones()), 1); },
         everyTable,
         {}},
        // The seed written after the reset is an ordinary, replicated write.
        {"library reset", [&] { runTask(housekeeping.resetToDefaultState()); }, everyTable, {"notebooks"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.write);
        TableChanges changes(*database);
        QSignalSpy views(&changes, &TableChanges::changed);
        QSignalSpy sync(database.get(), &VellisDatabase::tablesChanged);
        c.run();
        processEvents();
        ASSERT_EQ(views.count(), 1);
        EXPECT_EQ(views.at(0).at(0).value<QSet<QString>>(), c.viewsHear);
        QStringList heard;
        for (const auto& announcement : sync) heard += announcement.at(0).toStringList();
        EXPECT_EQ(heard, c.syncHears);
    }
}
