// Writes on a real database: creating, updating with the block diff, ticking tasks, pinning,
// ordering and moving, each as one transaction through the replication layer.
#include "NoteStoreFixture.h"

#include <QUuid>

#include <gtest/gtest.h>

namespace vellis {
namespace {

using testing::block;
using testing::paragraph;
using testing::runTask;

// Covers the write side of the repository by checking both what a read returns and the raw rows
// underneath: notes, blocks and the full-text row, which have to change together or not at all.
// Most tests create a note, advance the clock, perform one write and then look at which rows and
// columns moved. Because the clock stands still otherwise, an unchanged updated_at proves that a
// write left it alone. Blocks are compared as whole stored rows, so even a needless rewrite with
// equal content is noticed.
class NoteRepositoryWriteTest : public testing::NoteStoreFixture {
protected:
    // Each test gets a fresh fixture object, so this notebook is there at the start of every test.
    NoteRepositoryWriteTest() { addNotebook(QStringLiteral("nb")); }

    // Gives "title|body" if the note has exactly one full-text row. Otherwise it returns a text
    // such as "<0 rows>", so a missing or doubled row fails the comparison with a readable
    // message.
    QString ftsText(const QString& noteId) {
        const auto found =
            rows(QStringLiteral("SELECT title, body FROM notes_fts WHERE note_id = ?1"), {noteId});
        if (found.size() != 1) return QStringLiteral("<%1 rows>").arg(found.size());
        return found.front().text(QStringLiteral("title")) + QLatin1Char('|') +
               found.front().text(QStringLiteral("body"));
    }
    // A column name cannot be a bound parameter and is therefore put into the statement text; the
    // id is bound. The note must exist, as front() is called on the result unchecked.
    qint64 noteInteger(const QString& noteId, const QString& column) {
        return rows(QStringLiteral("SELECT %1 AS value FROM notes WHERE id = ?1").arg(column), {noteId})
            .front()
            .integer(QStringLiteral("value"));
    }
    // The common starting point. Stored, the blocks stand at positions 1000, 2000 and 3000, and
    // the last differs from the others in type and indent so that a change of either can be
    // tested.
    const QList<NoteBlock> threeBlocks{paragraph(QStringLiteral("one")), paragraph(QStringLiteral("two")),
                                       block(NoteBlockType::bullet, QStringLiteral("three"), 1)};
};

TEST_F(NoteRepositoryWriteTest, CreateStoresRowBlocksAndFullTextRow) {
    const QString first =
        addNote(QStringLiteral("nb"), QStringLiteral("Groceries"),
                {paragraph(QStringLiteral("[ ] eggs")), block(NoteBlockType::code, "sh\nls")});
    // Text that is not a UUID parses to the null UUID, so this check has to come before the
    // version is looked at.
    EXPECT_FALSE(QUuid::fromString(first).isNull());
    EXPECT_EQ(QUuid::fromString(first).version(), QUuid::Random);

    const auto row = rows(QStringLiteral("SELECT * FROM notes WHERE id = ?1"), {first}).front();
    // With no note before it, the first one gets position 1000.
    EXPECT_EQ(row.real(QStringLiteral("position")), 1000.0);
    EXPECT_EQ(row.integer(QStringLiteral("created_at")), clock.nowMs());
    EXPECT_EQ(row.integer(QStringLiteral("updated_at")), clock.nowMs());
    EXPECT_EQ(row.integer(QStringLiteral("pinned")), 0);
    // The task marker is left out of the preview, while the full-text body below keeps it.
    EXPECT_EQ(row.text(QStringLiteral("preview")), "eggs");
    EXPECT_EQ(row.text(QStringLiteral("style")), "outline");
    EXPECT_TRUE(row.isNull(QStringLiteral("capture_stats")));
    EXPECT_EQ(row.text(QStringLiteral("node_id")), "6f1c7a52-8f0e-4f43-9a40-5b2f4d1c9e01");

    const auto positions = rows(QStringLiteral("SELECT position, type FROM note_blocks WHERE note_id = ?1 "
                                               "ORDER BY position"),
                                {first});
    ASSERT_EQ(positions.size(), 2u);
    EXPECT_EQ(positions[0].real(QStringLiteral("position")), 1000.0);
    EXPECT_EQ(positions[1].real(QStringLiteral("position")), 2000.0);
    EXPECT_EQ(positions[1].text(QStringLiteral("type")), "code");
    // The body joins the block texts with newlines, and the newline inside the code block is kept
    // as it is.
    EXPECT_EQ(ftsText(first), "Groceries|[ ] eggs\nsh\nls");

    // The next note follows the largest live position, trashed notes included, tombstones not.
    execute(QStringLiteral("UPDATE notes SET position = 7000 WHERE id = ?1"), {first});
    trashNote(first);
    // The trashed note still holds 7000, and the next position is 1000 above the largest.
    EXPECT_EQ(runTask(repository.nextNotePosition()), 8000.0);
    const QString second = addNote(QStringLiteral("nb"), QStringLiteral("Second"));
    EXPECT_EQ(runTask(repository.getNote(second))->position, 8000.0);
    tombstoneNote(first);
    tombstoneNote(second);
    // Only tombstones are left, so numbering starts again as in an empty store.
    EXPECT_EQ(runTask(repository.nextNotePosition()), 1000.0);

    // A position given by the caller is stored unchanged instead of being worked out.
    NewNoteOptions placed;
    placed.position = 42.5;
    EXPECT_EQ(runTask(repository.getNote(addNote("nb", "Placed", {}, std::nullopt, placed)))->position, 42.5);
}

TEST_F(NoteRepositoryWriteTest, AFailingStatementLeavesNothingOfTheNote) {
    // Lets a write fail partway: the block "fine" goes in ahead of "boom", which the trigger
    // refuses. The trigger sits in the database, so it also hits the update further down.
    executeDirect(
        QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON note_blocks WHEN NEW.text = 'boom' "
                       "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    EXPECT_ANY_THROW(
        addNote(QStringLiteral("nb"), QStringLiteral("Half"), {paragraph("fine"), paragraph("boom")}));
    // All three tables must be empty, which shows that the note row, the block already accepted
    // and the full-text row belong to one transaction.
    EXPECT_TRUE(rows(QStringLiteral("SELECT id FROM notes")).empty());
    EXPECT_TRUE(rows(QStringLiteral("SELECT id FROM note_blocks")).empty());
    EXPECT_TRUE(rows(QStringLiteral("SELECT rowid FROM notes_fts")).empty());

    // The same for an update: the note row, its blocks and the full-text row stay as they were.
    const QString id = addNote(QStringLiteral("nb"), QStringLiteral("Kept"), {paragraph("fine")});
    const QStringList before = blockRows(id);
    NoteUpdate update;
    update.title = QStringLiteral("Changed");
    // The first block is a valid change and the second is refused, so the edit of the first has to
    // be taken back too.
    update.blocks = QList<NoteBlock>{paragraph("edited"), paragraph("boom")};
    EXPECT_ANY_THROW(runTask(repository.updateNote(id, update)));
    EXPECT_EQ(runTask(repository.getNote(id))->title, "Kept");
    EXPECT_EQ(blockRows(id), before);
    EXPECT_EQ(ftsText(id), "Kept|fine");
}

TEST_F(NoteRepositoryWriteTest, UpdateDiffsBlocksByPlace) {
    struct Case {
        const char* name;
        QList<NoteBlock> next;
        int updatedRows;    // rows whose clock moved
        QStringList texts;  // live texts in order after the update
        QList<double> positions;
        int tombstones;
    };
    // Blocks are matched by their index in the list. A difference in text, indent or type rewrites
    // that row in its place, extra entries are appended 1000 apart, and rows beyond the new length
    // become tombstones.
    const std::vector<Case> cases = {
        {"same list", threeBlocks, 0, {"one", "two", "three"}, {1000, 2000, 3000}, 0},
        {"second differs",
         {paragraph("one"), paragraph("TWO"), block(NoteBlockType::bullet, "three", 1)},
         1,
         {"one", "TWO", "three"},
         {1000, 2000, 3000},
         0},
        {"indent differs",
         {paragraph("one"), paragraph("two"), block(NoteBlockType::bullet, "three", 2)},
         1,
         {"one", "two", "three"},
         {1000, 2000, 3000},
         0},
        {"type differs",
         {paragraph("one"), block(NoteBlockType::quote, "two"), block(NoteBlockType::bullet, "three", 1)},
         1,
         {"one", "two", "three"},
         {1000, 2000, 3000},
         0},
        {"one appended",
         threeBlocks + QList<NoteBlock>{paragraph("four"), paragraph("five")},
         2,
         {"one", "two", "three", "four", "five"},
         {1000, 2000, 3000, 4000, 5000},
         0},
        {"last dropped", {paragraph("one"), paragraph("two")}, 1, {"one", "two"}, {1000, 2000}, 1},
        {"all dropped", {}, 3, {}, {}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case works on its own note, so the cases do not influence each other.
        const QString id = addNote(QStringLiteral("nb"), QStringLiteral("Diff"), threeBlocks);
        const QStringList before = blockRows(id);
        // Makes a rewritten row differ from its old form even if its content is the same.
        clock.advance(1000);
        NoteUpdate update;
        update.blocks = c.next;
        runTask(repository.updateNote(id, update));

        const QStringList after = blockRows(id);
        // Counts the stored rows that are found identically before and after; the rest were
        // written. Appending two blocks gives 5 rows with 3 unchanged, so 2. Dropping the last
        // gives 3 rows, as the tombstone stays in the table, with 2 unchanged, so 1.
        int unchanged = 0;
        for (const QString& line : after) unchanged += before.contains(line) ? 1 : 0;
        EXPECT_EQ(int(after.size()) - unchanged, c.updatedRows);

        const Note note = *runTask(repository.getNote(id));
        QStringList texts;
        for (const NoteBlock& b : note.blocks) texts << b.text;
        EXPECT_EQ(texts, c.texts);
        QList<double> positions;
        // Leaves the tombstones out, so the positions line up with the live texts.
        for (const SqlRow& row :
             rows(QStringLiteral("SELECT position FROM note_blocks WHERE note_id = ?1 AND "
                                 "is_deleted = 0 ORDER BY position"),
                  {id})) {
            positions << row.real(QStringLiteral("position"));
        }
        EXPECT_EQ(positions, c.positions);
        EXPECT_EQ(
            rows(QStringLiteral("SELECT id FROM note_blocks WHERE note_id = ?1 AND is_deleted = 1"), {id})
                .size(),
            size_t(c.tombstones));
        // With all blocks dropped the join is empty and the row reads "Diff|": the note can still
        // be found by its title.
        EXPECT_EQ(ftsText(id), "Diff|" + c.texts.join(QLatin1Char('\n')));
    }
}

TEST_F(NoteRepositoryWriteTest, AppendingToANoteWithoutBlocksCountsFromZero) {
    const QString id = addNote(QStringLiteral("nb"), QStringLiteral("Empty"));
    NoteUpdate update;
    // There is no last block to continue from, so the new ones get 1000 and 2000, the same as
    // blocks given at creation.
    update.blocks = QList<NoteBlock>{paragraph("a"), paragraph("b")};
    runTask(repository.updateNote(id, update));
    const auto positions =
        rows(QStringLiteral("SELECT position FROM note_blocks WHERE note_id = ?1 ORDER BY position"), {id});
    ASSERT_EQ(positions.size(), 2u);
    EXPECT_EQ(positions[0].real(QStringLiteral("position")), 1000.0);
    EXPECT_EQ(positions[1].real(QStringLiteral("position")), 2000.0);
}

TEST_F(NoteRepositoryWriteTest, DroppingManyBlocksTombstonesThemAll) {
    QList<NoteBlock> many;
    for (int i = 0; i < 850; ++i) many << paragraph(QString::number(i));
    const QString id = addNote(QStringLiteral("nb"), QStringLiteral("Long"), many);
    NoteUpdate update;
    // Equals the first stored block, which therefore stays, and the other 849 have to go in a
    // single update.
    update.blocks = QList<NoteBlock>{paragraph("0")};
    runTask(repository.updateNote(id, update));
    EXPECT_EQ(
        rows(QStringLiteral("SELECT id FROM note_blocks WHERE note_id = ?1 AND is_deleted = 1"), {id}).size(),
        849u);
    // The live side of the same result: one block is left for readers although 850 rows remain in
    // the table.
    EXPECT_EQ(runTask(repository.getNote(id))->blocks.size(), 1);
}

TEST_F(NoteRepositoryWriteTest, UpdateKeepsWhatIsLeftOut) {
    NewNoteOptions options;
    options.rawTranscript = QStringLiteral("spoken");
    options.pending = true;
    const QString id =
        addNote(QStringLiteral("nb"), QStringLiteral("Draft"), threeBlocks, std::nullopt, options);
    // Has its own style, title, blocks and summary, and the comparison below covers all of them
    // after an update that does not mention it.
    AltGeneration alternate{NoteStyle::prose, QStringLiteral("Alt"), {paragraph("alt body")}, {"alt sum"}};
    NoteUpdate withAlt;
    withAlt.altGeneration = alternate;
    withAlt.audioPath = QStringLiteral("rec.m4a");
    withAlt.audioDurationMs = 5000;
    runTask(repository.updateNote(id, withAlt));
    // A value this build cannot read is kept as stored by an update that does not mention it.
    execute(QStringLiteral("UPDATE notes SET capture_stats = '{\"future\": 1}' WHERE id = ?1"), {id});

    // Taken before the clock moves, so any block written by the next update would show.
    const QStringList blocksBefore = blockRows(id);
    clock.advance(60'000);
    // The only field set. Fields without a value mean "keep", not "clear".
    NoteUpdate onlyPending;
    onlyPending.pending = false;
    // The preview and the full-text row are spoilt on purpose, to show that an update rebuilds
    // both from the stored blocks even when it brings no title or blocks.
    execute(QStringLiteral("UPDATE notes SET preview = 'stale' WHERE id = ?1"), {id});
    executeDirect(QStringLiteral("DELETE FROM notes_fts"));
    runTask(repository.updateNote(id, onlyPending));

    const Note note = *runTask(repository.getNote(id));
    EXPECT_FALSE(note.pending);
    EXPECT_EQ(note.title, "Draft");
    EXPECT_EQ(note.altGeneration, alternate);
    EXPECT_EQ(note.rawTranscript, QStringLiteral("spoken"));
    EXPECT_EQ(note.audioPath, QStringLiteral("rec.m4a"));
    EXPECT_EQ(note.audioDurationMs, 5000);
    EXPECT_EQ(note.preview, "one");  // recomputed from the current blocks
    EXPECT_EQ(noteInteger(id, QStringLiteral("updated_at")), clock.nowMs());
    EXPECT_EQ(blockRows(id), blocksBefore);
    EXPECT_EQ(ftsText(id), "Draft|one\ntwo\nthree");
    // Compared as raw text, because a normal read could not tell whether the unknown content was
    // still stored.
    EXPECT_EQ(rows(QStringLiteral("SELECT capture_stats FROM notes WHERE id = ?1"), {id})
                  .front()
                  .text(QStringLiteral("capture_stats")),
              "{\"future\": 1}");

    // Only clearAltGeneration removes the alternate generation, without touching updated_at.
    clock.advance(1000);
    runTask(repository.clearAltGeneration(id));
    EXPECT_FALSE(runTask(repository.getNote(id))->altGeneration.has_value());
    // One second behind the clock, so this is still the time of the previous update.
    EXPECT_EQ(noteInteger(id, QStringLiteral("updated_at")), clock.nowMs() - 1000);
}

TEST_F(NoteRepositoryWriteTest, UpdateLeavesMissingAndTrashedNotesAlone) {
    const QString id = addNote(QStringLiteral("nb"), QStringLiteral("Binned"), threeBlocks);
    trashNote(id);
    NoteUpdate update;
    update.title = QStringLiteral("Changed");
    // An empty list, unlike an unset one, would drop all the blocks if the update were applied.
    update.blocks = QList<NoteBlock>{};
    runTask(repository.updateNote(id, update));
    runTask(repository.updateNote(QStringLiteral("missing"), update));
    // Read with SQL because getNote does not return a trashed note.
    EXPECT_EQ(rows(QStringLiteral("SELECT title FROM notes WHERE id = ?1"), {id}).front().text("title"),
              "Binned");
    EXPECT_EQ(rows(QStringLiteral("SELECT id FROM note_blocks WHERE is_deleted = 0")).size(), 3u);
    // An update of an unknown id must not create a row.
    EXPECT_EQ(rows(QStringLiteral("SELECT id FROM notes")).size(), 1u);
}

TEST_F(NoteRepositoryWriteTest, ToggleTaskRewritesMarkerPreviewAndSearchRow) {
    const QString id =
        addNote(QStringLiteral("nb"), QStringLiteral("Tasks"),
                {paragraph(QStringLiteral("[ ] milk")), block(NoteBlockType::bullet, "[x] bread")});
    // Read back from the store, since ticking needs the block ids and addNote returns only the id
    // of the note.
    const QList<NoteBlock> blocks = runTask(repository.getNote(id))->blocks;
    clock.advance(5000);
    // The flag is the wanted state and not a flip: true writes "[x]" and false writes "[ ]",
    // whatever the type of the block.
    runTask(repository.toggleTaskBlock(id, blocks[0].id, true));
    runTask(repository.toggleTaskBlock(id, blocks[1].id, false));

    const Note note = *runTask(repository.getNote(id));
    EXPECT_EQ(note.blocks[0].text, "[x] milk");
    EXPECT_EQ(note.blocks[1].text, "[ ] bread");
    // The marker is changed in the existing row, so the block keeps its identity.
    EXPECT_EQ(note.blocks[0].id, blocks[0].id);
    EXPECT_EQ(note.preview, "milk");
    EXPECT_EQ(noteInteger(id, QStringLiteral("updated_at")), clock.nowMs());
    EXPECT_EQ(ftsText(id), "Tasks|[x] milk\n[ ] bread");

    // A block of another note, or no block at all, changes nothing.
    const QString other = addNote(QStringLiteral("nb"), QStringLiteral("Other"), {paragraph("[ ] x")});
    clock.advance(5000);
    // Note id and block id have to belong together; the block exists here, but under the first
    // note.
    runTask(repository.toggleTaskBlock(other, blocks[0].id, false));
    runTask(repository.toggleTaskBlock(id, QStringLiteral("missing"), false));
    EXPECT_EQ(runTask(repository.getNote(id))->blocks[0].text, "[x] milk");
    // Still the time of the two ticks, 5000 before now, so the refused calls did not count as
    // edits.
    EXPECT_EQ(noteInteger(id, QStringLiteral("updated_at")), clock.nowMs() - 5000);
}

TEST_F(NoteRepositoryWriteTest, PinOrderAndMoveWriteOnlyTheirColumns) {
    addNotebook(QStringLiteral("other"));
    const QString a = addNote(QStringLiteral("nb"), QStringLiteral("a"));
    const QString b = addNote(QStringLiteral("nb"), QStringLiteral("b"), {}, QStringLiteral("f1"));
    const QString c = addNote(QStringLiteral("nb"), QStringLiteral("c"));
    // Taken from a but valid for all three notes, as they were created without moving the clock.
    // Advancing it next makes any later touch of updated_at visible.
    const qint64 updatedAt = noteInteger(a, QStringLiteral("updated_at"));
    clock.advance(1000);

    runTask(repository.setPinned(a, true));
    EXPECT_TRUE(runTask(repository.getNote(a))->pinned);
    runTask(repository.setPinned(a, false));
    EXPECT_FALSE(runTask(repository.getNote(a))->pinned);

    // Positions are given out in list order in steps of 1000, replacing the ones from creation.
    runTask(repository.setNoteOrder({c, a, b}));
    EXPECT_EQ(runTask(repository.getNote(c))->position, 1000.0);
    EXPECT_EQ(runTask(repository.getNote(a))->position, 2000.0);
    EXPECT_EQ(runTask(repository.getNote(b))->position, 3000.0);
    // One transaction: all three rows carry the same clock.
    EXPECT_EQ(rows(QStringLiteral("SELECT DISTINCT hlc FROM notes")).size(), 1u);

    // Passing no folder clears the old one, f1, so that the note does not keep a folder of the
    // notebook it left.
    runTask(repository.moveNote(b, QStringLiteral("other"), std::nullopt));
    runTask(repository.moveNote(c, QStringLiteral("other"), QStringLiteral("f2")));
    EXPECT_EQ(runTask(repository.getNote(b))->notebookId, "other");
    EXPECT_FALSE(runTask(repository.getNote(b))->folderId.has_value());
    EXPECT_EQ(runTask(repository.getNote(c))->folderId, QStringLiteral("f2"));
    // Pinning, ordering and moving do not count as edits, so these notes keep their place in the
    // modified order.
    EXPECT_EQ(noteInteger(a, QStringLiteral("updated_at")), updatedAt);
    EXPECT_EQ(noteInteger(b, QStringLiteral("updated_at")), updatedAt);
}

TEST_F(NoteRepositoryWriteTest, WritesAreAnnouncedAndReachTheChangeset) {
    // Delivers what is still waiting from the setup, so that it is not counted as part of the
    // write under test.
    testing::processEvents();  // the notebook written by the fixture
    QStringList announced;
    QObject::connect(database.get(), &VellisDatabase::tablesChanged,
                     [&](const QStringList& tables, const QString&) { announced << tables; });
    const QString id = addNote(QStringLiteral("nb"), QStringLiteral("Synced"), {paragraph("x")});
    // The announcement arrives through the event loop, so the list may only be checked after the
    // events have run.
    testing::processEvents();
    announced.sort();
    // The exact list also shows that each table is named once for the whole creation, and that the
    // full-text table is not announced.
    EXPECT_EQ(announced, (QStringList{"note_blocks", "notes"}));
    // The full-text table is never part of replication.
    const auto changeset = database->runBlocking([](SqlCrdt& crdt) { return crdt.getChangeset(); });
    // Each device builds its full-text rows from the notes and blocks it holds, so they have no
    // place in what is sent.
    for (const CrdtTableRecords& table : changeset) EXPECT_NE(table.table, "notes_fts");
    EXPECT_FALSE(id.isEmpty());
}

TEST_F(NoteRepositoryWriteTest, ImportedMarkdownBecomesAProseNote) {
    // The heading becomes the title and is not repeated as a block. The two list items become the
    // blocks, stored without their dashes, as the full-text row shows.
    const QString id = runTask(importMarkdown(repository, QStringLiteral("nb"),
                                              QStringLiteral("# Trip\n\n- tent\n- map"), std::nullopt));
    const Note note = *runTask(repository.getNote(id));
    EXPECT_EQ(note.title, "Trip");
    EXPECT_EQ(note.style, NoteStyle::prose);
    EXPECT_EQ(note.blocks.size(), 2);
    EXPECT_EQ(ftsText(id), "Trip|tent\nmap");
}

}  // namespace
}  // namespace vellis
