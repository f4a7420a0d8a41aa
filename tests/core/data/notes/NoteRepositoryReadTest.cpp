// Reads on a real database: which notes each read shows, in which order, and what a note carries.
#include "NoteStoreFixture.h"

#include <gtest/gtest.h>

#include <map>

namespace vellis {
namespace {

using testing::paragraph;
using testing::runTask;

// Fixes what the read side returns for rows in known states. The tests build notes through the
// fixture, bend single columns with direct SQL where the normal writes would not produce the
// wanted value, and then read back by id, by notebook, over everything and through search.
// Together they cover which notes are shown, the order under each sort, which fields a list leaves
// empty, and what happens to stored values that cannot be read. The clock moves only when a test
// advances it, so times and the orders built on them are exact.
class NoteRepositoryReadTest : public testing::NoteStoreFixture {};

// One note in every state a note can be in, and which reads must show it.
TEST_F(NoteRepositoryReadTest, VisibilityMatrix) {
    addNotebook(QStringLiteral("open"));
    addNotebook(QStringLiteral("binned"), /*trashed=*/true);
    addFolder(QStringLiteral("live-folder"), QStringLiteral("open"));
    addFolder(QStringLiteral("trashed-folder"), QStringLiteral("open"), /*trashed=*/true);

    struct Case {
        QString title;
        QString notebook;
        std::optional<QString> folder;
        bool trashed = false;
        bool tombstoned = false;
        // getNote, getNotesInNotebook(its notebook), getAllNotes / count / search
        bool byId, inNotebook, everywhere;
    };
    // The rows that are easy to get wrong: a note in a trashed notebook is still found by id and
    // in that notebook's own list but nowhere else, a note in a trashed folder is found by id
    // only, and a folder id without a folder row hides nothing.
    const std::vector<Case> cases = {
        {"plain", "open", std::nullopt, false, false, true, true, true},
        {"in folder", "open", "live-folder", false, false, true, true, true},
        {"in trashed folder", "open", "trashed-folder", false, false, true, false, false},
        {"trashed", "open", std::nullopt, true, false, false, false, false},
        {"tombstone", "open", std::nullopt, false, true, false, false, false},
        {"in trashed notebook", "binned", std::nullopt, false, false, true, true, false},
        {"in unknown folder", "open", "gone-folder", false, false, true, true, true},
    };
    // Keyed by title, so the titles of the cases have to be different from each other.
    std::map<QString, QString> ids;
    for (const Case& c : cases) {
        // The notes share the same text, so one search would match them all and only their state
        // decides which are returned.
        const QString id =
            addNote(c.notebook, c.title, {paragraph(QStringLiteral("shared words"))}, c.folder);
        if (c.trashed) trashNote(id);
        if (c.tombstoned) tombstoneNote(id);
        ids[c.title] = id;
    }

    // These three reads run once, after all the notes exist, and the loop then looks up each case
    // in their results.
    const QStringList everywhere = titles(runTask(repository.getAllNotes(true, NoteSort::title)));
    const QStringList found = titles(runTask(noteSearch.search(QStringLiteral("shared"))));
    const int count = runTask(repository.getAllNotesCount());
    int expectedCount = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title.toStdString());
        EXPECT_EQ(runTask(repository.getNote(ids[c.title])).has_value(), c.byId);
        EXPECT_EQ(titles(runTask(repository.getNotesInNotebook(c.notebook))).contains(c.title), c.inNotebook);
        EXPECT_EQ(everywhere.contains(c.title), c.everywhere);
        EXPECT_EQ(found.contains(c.title), c.everywhere);
        // Adds up to 3: the plain note, the one in a live folder and the one in an unknown folder.
        expectedCount += c.everywhere ? 1 : 0;
    }
    EXPECT_EQ(count, expectedCount);
    // An id that was never stored gives an empty result and not an error.
    EXPECT_FALSE(runTask(repository.getNote(QStringLiteral("no-such-note"))).has_value());
}

// Three notes whose keys order differently under every sort, plus a pinned one that leads always.
TEST_F(NoteRepositoryReadTest, EverySortInBothDirectionsPutsPinnedFirst) {
    addNotebook(QStringLiteral("nb"));
    const QString banana = addNote(QStringLiteral("nb"), QStringLiteral("banana"));  // oldest
    // Each step of a second gives the notes distinct creation times: banana at 0, Apple at 1000,
    // cherry at 2000 and the pinned one at 3000.
    clock.advance(1000);
    const QString apple = addNote(QStringLiteral("nb"), QStringLiteral("Apple"));
    clock.advance(1000);
    const QString cherry = addNote(QStringLiteral("nb"), QStringLiteral("cherry"));  // newest
    clock.advance(1000);
    const QString pinned = addNote(QStringLiteral("nb"), QStringLiteral("zz pinned"));
    runTask(repository.setPinned(pinned, true));

    // Modified order differs from created order: banana last touched, apple never updated.
    clock.advance(1000);
    // An update with no fields set still moves updated_at, which is all that is wanted here.
    // Cherry ends at 4000 and banana at 5000.
    runTask(repository.updateNote(cherry, NoteUpdate{}));
    clock.advance(1000);
    runTask(repository.updateNote(banana, NoteUpdate{}));
    // With its modified time gone, Apple sorts by its creation time of 1000 and so comes before
    // cherry and banana in ascending modified order.
    execute(QStringLiteral("UPDATE notes SET updated_at = NULL WHERE id = ?1"),
            {apple});  // falls back to created_at
    // Manual order differs from both.
    runTask(repository.setNoteOrder({cherry, banana, pinned, apple}));

    struct Case {
        NoteSort sort;
        bool ascending;
        QStringList expected;
    };
    // The direction turns only the unpinned notes; the pinned one stays in front even where its
    // own key would put it elsewhere, as in the manual order, where it was placed third.
    const std::vector<Case> cases = {
        {NoteSort::dateCreated, true, {"zz pinned", "banana", "Apple", "cherry"}},
        {NoteSort::dateCreated, false, {"zz pinned", "cherry", "Apple", "banana"}},
        {NoteSort::dateModified, true, {"zz pinned", "Apple", "cherry", "banana"}},
        {NoteSort::dateModified, false, {"zz pinned", "banana", "cherry", "Apple"}},
        {NoteSort::title, true, {"zz pinned", "Apple", "banana", "cherry"}},
        {NoteSort::title, false, {"zz pinned", "cherry", "banana", "Apple"}},
        {NoteSort::manual, true, {"zz pinned", "cherry", "banana", "Apple"}},
        {NoteSort::manual, false, {"zz pinned", "Apple", "banana", "cherry"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(noteSortName(c.sort).toStdString() + (c.ascending ? " asc" : " desc"));
        // The full list and the notebook list must agree, as all the notes are in one live
        // notebook.
        EXPECT_EQ(titles(runTask(repository.getAllNotes(c.ascending, c.sort))), c.expected);
        EXPECT_EQ(titles(runTask(repository.getNotesInNotebook(QStringLiteral("nb"), c.ascending, c.sort))),
                  c.expected);
    }
    // The defaults of the notebook list: newest created first.
    EXPECT_EQ(titles(runTask(repository.getNotesInNotebook(QStringLiteral("nb")))),
              (QStringList{"zz pinned", "cherry", "Apple", "banana"}));
}

TEST_F(NoteRepositoryReadTest, ListFormLeavesDetailsOutAndTheDetailReadFillsThem) {
    addNotebook(QStringLiteral("nb"));
    NewNoteOptions options;
    options.summary = {QStringLiteral("First point"), QStringLiteral("  indented kept  ")};
    options.rawTranscript = QStringLiteral("the words as spoken");
    // Only one field is set; the comparison further down covers the whole struct, so the unset
    // ones have to come back unset as well.
    CaptureStats stats;
    stats.asrModel = QStringLiteral("small");
    options.captureStats = stats;
    options.pending = true;
    const QString id =
        addNote(QStringLiteral("nb"), QStringLiteral("Full"),
                {paragraph(QStringLiteral("one")), testing::block(NoteBlockType::bullet, "two", 2)},
                QStringLiteral("f1"), options);
    // Blank summary lines stored by another device are dropped on reading; the others stay untrimmed.
    execute(QStringLiteral("UPDATE notes SET summary = ?1, audio_path = 'a.m4a', audio_duration_ms = 61000 "
                           "WHERE id = ?2"),
            {QStringLiteral("First point\n   \n  indented kept  \n"), id});

    const Note full = *runTask(repository.getNote(id));
    // The stored text splits at its newlines into four pieces. The one made of spaces and the
    // empty one after the last newline are dropped, which leaves two, and the spaces around the
    // second survive.
    EXPECT_EQ(full.summary, (QStringList{"First point", "  indented kept  "}));
    EXPECT_EQ(full.rawTranscript, QStringLiteral("the words as spoken"));
    EXPECT_EQ(full.captureStats, stats);
    ASSERT_EQ(full.blocks.size(), 2);
    // Later writes such as ticking a task address a block by this id, so a read must supply it.
    EXPECT_FALSE(full.blocks[0].id.isEmpty());
    EXPECT_EQ(full.blocks[1].type, NoteBlockType::bullet);
    EXPECT_EQ(full.blocks[1].indent, 2);
    EXPECT_EQ(full.folderId, QStringLiteral("f1"));
    EXPECT_EQ(full.audioPath, QStringLiteral("a.m4a"));
    EXPECT_EQ(full.audioDurationMs, 61000);
    EXPECT_FALSE(full.audioBackupId.has_value());
    EXPECT_TRUE(full.pending);
    EXPECT_EQ(full.preview, "one");
    // The clock has not moved since the note was created.
    EXPECT_EQ(full.listTime, "now");

    // The notebook holds just this note, so the first entry is the same note in its list form.
    const Note listed = runTask(repository.getNotesInNotebook(QStringLiteral("nb"))).front();
    EXPECT_TRUE(listed.blocks.isEmpty());
    EXPECT_TRUE(listed.summary.isEmpty());
    EXPECT_FALSE(listed.rawTranscript.has_value());
    EXPECT_FALSE(listed.captureStats.has_value());
    // Preview, audio length and date label are what a list row still carries, with the same values
    // as in the detail read.
    EXPECT_EQ(listed.preview, "one");
    EXPECT_EQ(listed.audioDurationMs, 61000);
    EXPECT_EQ(listed.dateLabel, full.dateLabel);
}

TEST_F(NoteRepositoryReadTest, DamagedStoredValuesReadAsTheirDefaults) {
    addNotebook(QStringLiteral("nb"));
    const QString id = addNote(QStringLiteral("nb"), QStringLiteral("Odd"), {paragraph(QStringLiteral("x"))});
    // Three kinds of damage: a style name in the wrong case, text that is not JSON, and valid JSON
    // that is an array. Each falls back on its own, to the outline style or to no value, and the
    // note stays readable.
    execute(
        QStringLiteral("UPDATE notes SET style = 'Prose', capture_stats = '{broken', alt_generation = '[]' "
                       "WHERE id = ?1"),
        {id});
    // An unknown block type is read as a paragraph, so the block is kept.
    execute(QStringLiteral("UPDATE note_blocks SET type = 'checklist' WHERE note_id = ?1"), {id});

    const Note note = *runTask(repository.getNote(id));
    EXPECT_EQ(note.style, NoteStyle::outline);
    EXPECT_FALSE(note.captureStats.has_value());
    EXPECT_FALSE(note.altGeneration.has_value());
    EXPECT_EQ(note.blocks.front().type, NoteBlockType::paragraph);
}

}  // namespace
}  // namespace vellis
