// Versions of a note on a real database: snapshots, listing, restoring and clearing.
#include "NoteStoreFixture.h"

#include <gtest/gtest.h>

namespace vellis {
namespace {

using testing::paragraph;
using testing::runTask;

// Checks how versions of one note pile up, are read back newest first, restored and cleared. The
// constructor gives each test its own note, edit() moves that note to a new state through the note
// repository, and versions() reads back what versionRepository holds for an id. An update alone
// adds no version; only snapshotNote and a restore do, so tests call them explicitly after each
// change they want kept. Version times come from the fixture's clock, which has to move between
// two snapshots whose order matters.
class VersionRepositoryTest : public testing::NoteStoreFixture {
protected:
    VersionRepositoryTest() {
        addNotebook(QStringLiteral("nb"));
        NewNoteOptions options;
        options.summary = {QStringLiteral("gist")};
        options.rawTranscript = QStringLiteral("first take");
        // The note needs at least one block, because a note without blocks gets no snapshot.
        // Summary and transcript are filled so that the first snapshot has a value to carry in
        // each.
        noteId = addNote(QStringLiteral("nb"), QStringLiteral("Original"),
                         {paragraph(QStringLiteral("v1 body"))}, std::nullopt, options);
    }
    QList<NoteVersion> versions(const QString& id) { return runTask(versionRepository.getNoteVersions(id)); }
    // Replaces the title and the whole block list. Fields left unset in the update keep their
    // value, so the summary and the transcript survive an edit.
    void edit(const QString& title, const QString& body) {
        clock.advance(1000);
        NoteUpdate update;
        update.title = title;
        update.blocks = QList<NoteBlock>{paragraph(body)};
        runTask(repository.updateNote(noteId, update));
    }

    QString noteId;
};

TEST_F(VersionRepositoryTest, SnapshotStoresOnlyChangedStates) {
    runTask(versionRepository.snapshotNote(noteId));
    // Nothing changed since the call above, so this one must add no second version.
    runTask(versionRepository.snapshotNote(noteId));
    ASSERT_EQ(versions(noteId).size(), 1);
    const NoteVersion first = versions(noteId).front();
    EXPECT_EQ(first.title, "Original");
    EXPECT_EQ(first.summary, QStringList{"gist"});
    EXPECT_EQ(first.rawTranscript, QStringLiteral("first take"));
    EXPECT_EQ(first.createdAt, clock.nowMs());
    ASSERT_EQ(first.blocks.size(), 1);
    EXPECT_EQ(first.blocks.front().text, "v1 body");

    // Each of the compared values counts as a change.
    NoteUpdate alternate;
    alternate.altGeneration = AltGeneration{NoteStyle::prose, "Alt", {paragraph("alt")}, {}};
    NoteUpdate style;
    style.style = NoteStyle::prose;
    NoteUpdate transcript;
    transcript.rawTranscript = QStringLiteral("second take");
    NoteUpdate summary;
    summary.summary = QStringList{"new gist"};
    // One version exists already; each of the four updates changes a single value and must add
    // exactly one more, ending at five. The clock moves before each of them, which is what makes
    // the strict comparison of createdAt below hold.
    int expected = 1;
    for (const NoteUpdate& update : {alternate, style, transcript, summary}) {
        clock.advance(1000);
        runTask(repository.updateNote(noteId, update));
        runTask(versionRepository.snapshotNote(noteId));
        EXPECT_EQ(versions(noteId).size(), ++expected);
    }
    // Newest first.
    const QList<NoteVersion> all = versions(noteId);
    EXPECT_EQ(all.front().summary, QStringList{"new gist"});
    EXPECT_GT(all.front().createdAt, all.back().createdAt);
}

TEST_F(VersionRepositoryTest, NoSnapshotOfANoteWithoutBlocksOrInTheTrash) {
    const QString empty = addNote(QStringLiteral("nb"), QStringLiteral("Empty"));
    runTask(versionRepository.snapshotNote(empty));
    EXPECT_TRUE(versions(empty).isEmpty());
    // This note has a body and would otherwise be stored, so being in the trash is the only reason
    // for the empty list below.
    trashNote(noteId);
    runTask(versionRepository.snapshotNote(noteId));
    runTask(versionRepository.snapshotNote(QStringLiteral("missing")));
    EXPECT_TRUE(versions(noteId).isEmpty());
}

TEST_F(VersionRepositoryTest, RestoreStoresTheCurrentStateFirst) {
    AltGeneration alternate{NoteStyle::prose, "Alt", {paragraph("alt")}, {}};
    runTask(versionRepository.snapshotNote(noteId));  // v1: no alternate generation
    edit(QStringLiteral("Second"), QStringLiteral("v2 body"));
    NoteUpdate withAlt;
    withAlt.altGeneration = alternate;
    withAlt.rawTranscript = QStringLiteral("second take");
    // The note now has the title "Second", the body "v2 body", an alternate generation and the
    // second transcript, and no version holds that state yet.
    runTask(repository.updateNote(noteId, withAlt));

    const QString v1 = versions(noteId).front().id;
    // Gives the version that the restore stores first a later time than v1, so that front() finds
    // it below.
    clock.advance(1000);
    runTask(versionRepository.restoreNoteVersion(noteId, v1));

    const Note restored = *runTask(repository.getNote(noteId));
    EXPECT_EQ(restored.title, "Original");
    EXPECT_EQ(restored.blocks.size(), 1);
    EXPECT_EQ(restored.blocks.front().text, "v1 body");
    EXPECT_EQ(restored.rawTranscript, QStringLiteral("first take"));
    EXPECT_FALSE(restored.altGeneration.has_value());  // the version had none

    // The state restored from is now the newest version and can itself be restored.
    const QList<NoteVersion> after = versions(noteId);
    ASSERT_EQ(after.size(), 2);
    EXPECT_EQ(after.front().title, "Second");
    EXPECT_EQ(after.front().altGeneration, alternate);
    clock.advance(1000);
    runTask(versionRepository.restoreNoteVersion(noteId, after.front().id));
    const Note back = *runTask(repository.getNote(noteId));
    EXPECT_EQ(back.title, "Second");
    EXPECT_EQ(back.altGeneration, alternate);
    EXPECT_EQ(back.rawTranscript, QStringLiteral("second take"));
}

TEST_F(VersionRepositoryTest, RestoreTakesOnlyAVersionOfThatNote) {
    const QString other = addNote(QStringLiteral("nb"), QStringLiteral("Other"), {paragraph("other body")});
    runTask(versionRepository.snapshotNote(other));
    const QString foreign = versions(other).front().id;

    // Neither a version of another note nor an unknown id may change the note. Both calls have to
    // be harmless no-ops that return normally.
    runTask(versionRepository.restoreNoteVersion(noteId, foreign));
    runTask(versionRepository.restoreNoteVersion(noteId, QStringLiteral("missing")));
    EXPECT_EQ(runTask(repository.getNote(noteId))->title, "Original");
    EXPECT_TRUE(versions(noteId).isEmpty());  // not even the snapshot before a restore
}

TEST_F(VersionRepositoryTest, RestoreLeavesATrashedNoteWhole) {
    runTask(versionRepository.snapshotNote(noteId));
    NoteUpdate withAlt;
    withAlt.altGeneration = AltGeneration{NoteStyle::prose, "Alt", {paragraph("alt")}, {}};
    runTask(repository.updateNote(noteId, withAlt));
    trashNote(noteId);
    runTask(versionRepository.restoreNoteVersion(noteId, versions(noteId).front().id));
    // The stored version has no alternate generation, so a restore that went through would have
    // emptied this column. Its value still being there shows that the note was left alone, and the
    // single version below shows that no snapshot was taken either.
    EXPECT_FALSE(rows(QStringLiteral("SELECT alt_generation FROM notes WHERE id = ?1"), {noteId})
                     .front()
                     .isNull(QStringLiteral("alt_generation")));
    EXPECT_EQ(versions(noteId).size(), 1);
}

TEST_F(VersionRepositoryTest, ClearLeavesTombstones) {
    runTask(versionRepository.snapshotNote(noteId));
    // Without a change in between, the second snapshot would store nothing and only one tombstone
    // could be counted at the end.
    edit(QStringLiteral("Second"), QStringLiteral("v2"));
    runTask(versionRepository.snapshotNote(noteId));
    const QString other = addNote(QStringLiteral("nb"), QStringLiteral("Other"), {paragraph("x")});
    runTask(versionRepository.snapshotNote(other));

    runTask(versionRepository.clearNoteVersions(noteId));
    EXPECT_TRUE(versions(noteId).isEmpty());
    EXPECT_EQ(versions(other).size(), 1);
    // Cleared versions vanish from the listing but their rows stay, marked as deleted: two for
    // this note, while the other note keeps its live version.
    EXPECT_EQ(
        rows(QStringLiteral("SELECT id FROM note_versions WHERE note_id = ?1 AND is_deleted = 1"), {noteId})
            .size(),
        2u);
}

}  // namespace
}  // namespace vellis
