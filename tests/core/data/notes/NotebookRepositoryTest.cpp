// Notebooks: the list with its counts and sorts, positions, duplicating and folding one notebook
// into another as a folder.
#include "NoteTreeFixture.h"

#include <gtest/gtest.h>

namespace vellis {
namespace {

using testing::paragraph;
using testing::runTask;

// Builds small note trees in the fixture's database and checks what the notebook repository makes
// of them. Each test lays down notebooks, folders and notes, puts some of them in the trash, runs
// the operation and reads the result back. Reads go through the repositories where the listed rows
// matter, and through raw-column helpers where the state, parent or position of a stored row
// matters. Dates differ because the tests advance the fixture's clock between rows, so the order
// of the setup steps is part of what is tested.
class NotebookRepositoryTest : public testing::NoteTreeFixture {};

TEST_F(NotebookRepositoryTest, ListCountsOnlyListedNotesAndSortsEveryWay) {
    const QString beta = newNotebook(QStringLiteral("beta"));  // oldest, most recently modified
    clock.advance(1000);
    const QString alpha = newNotebook(QStringLiteral("Alpha"));  // no notes at all
    clock.advance(1000);
    const QString gamma = newNotebook(QStringLiteral("gamma"));
    const QString binnedFolder = newFolder(gamma, QStringLiteral("binned"));
    newNote(gamma, QStringLiteral("g1"));
    newNote(gamma, QStringLiteral("g2"));
    // One note is trashed itself and another sits in a trashed folder. Neither counts, so gamma
    // ends with 2 notes, g1 and g2.
    runTask(trashRepository.trashNote(newNote(gamma, QStringLiteral("trashed"))));
    newNote(gamma, QStringLiteral("in binned folder"), binnedFolder);
    runTask(trashRepository.trashFolder(binnedFolder));
    clock.advance(1000);
    // Written after gamma's last note, so beta holds the newest note although it is the oldest
    // notebook. That keeps the dateCreated and dateModified orders apart.
    newNote(beta, QStringLiteral("b1"));
    const QString trashed = newNotebook(QStringLiteral("trashed"));
    runTask(trashRepository.trashNotebook(trashed));
    // Positions follow the place in this list in steps of 1000: gamma 1000, beta 2000, Alpha 3000.
    // The notebook trashed just above must show up in none of the lists expected below.
    runTask(notebookRepository.setNotebookOrder({gamma, beta, alpha}));

    const QList<Notebook> manual = runTask(notebookRepository.getNotebooks());
    EXPECT_EQ(manual, (QList<Notebook>{
                          {gamma, "gamma", 2, 1000}, {beta, "beta", 1, 2000}, {alpha, "Alpha", 0, 3000}}));

    struct Case {
        NoteSort sort;
        bool ascending;
        QStringList expected;
    };
    // Manual order obeys the direction too: descending puts Alpha with position 3000 first, the
    // reverse of the default call above.
    const std::vector<Case> cases = {
        {NoteSort::manual, false, {"Alpha", "beta", "gamma"}},
        {NoteSort::title, true, {"Alpha", "beta", "gamma"}},
        {NoteSort::title, false, {"gamma", "beta", "Alpha"}},
        {NoteSort::dateCreated, true, {"beta", "Alpha", "gamma"}},
        {NoteSort::dateCreated, false, {"gamma", "Alpha", "beta"}},
        // A notebook without listed notes has no key: first ascending, last descending.
        {NoteSort::dateModified, true, {"Alpha", "gamma", "beta"}},
        {NoteSort::dateModified, false, {"beta", "gamma", "Alpha"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(noteSortName(c.sort).toStdString() + (c.ascending ? " asc" : " desc"));
        QStringList names;
        for (const Notebook& nb : runTask(notebookRepository.getNotebooks(c.ascending, c.sort)))
            names << nb.name;
        EXPECT_EQ(names, c.expected);
    }
}

TEST_F(NotebookRepositoryTest, NewRowsFollowTheLargestPositionTrashedRowsIncluded) {
    const QString first = newNotebook(QStringLiteral("first"));
    EXPECT_EQ(runTask(notebookRepository.getNotebooks()).front().position, 1000.0);
    // Unknown ids still use up a slot. With two of them in front, first is third in the list and
    // lands on 3000.
    runTask(
        notebookRepository.setNotebookOrder({QStringLiteral("unknown"), QStringLiteral("unknown2"), first}));
    runTask(trashRepository.trashNotebook(first));
    const QString second = newNotebook(QStringLiteral("second"));
    // The largest position is 3000 and belongs to a trashed notebook. It still counts, so the new
    // one gets 3000 + 1000 = 4000 and cannot collide with first if that is restored.
    EXPECT_EQ(text("notebooks", second, "position").toDouble(), 4000.0);

    const QString top = newFolder(second, QStringLiteral("top"));
    runTask(trashRepository.trashFolder(top));
    const QString next = newFolder(second, QStringLiteral("next"), top);
    // Folder positions are numbered over the notebook, not per parent: next is the first child of
    // top, yet it follows top's own 1000 and gets 2000. The trashed parent is stored as given.
    EXPECT_EQ(text("folders", next, "position").toDouble(), 2000.0);
    EXPECT_EQ(text("folders", next, "parent_id"), top);

    runTask(notebookRepository.renameNotebook(second, QStringLiteral("renamed")));
    runTask(notebookRepository.renameFolder(next, QStringLiteral("next renamed")));
    EXPECT_EQ(runTask(notebookRepository.getNotebookName(second)), QStringLiteral("renamed"));
    EXPECT_EQ(text("folders", next, "name"), "next renamed");
    // An unknown id gives no value at all, which a caller can tell apart from a notebook with an
    // empty name.
    EXPECT_EQ(runTask(notebookRepository.getNotebookName(QStringLiteral("unknown"))), std::nullopt);
}

TEST_F(NotebookRepositoryTest, DuplicateCopiesTheTreeAndTheListedNotesWithNewIds) {
    const QString source = newNotebook(QStringLiteral("Project"));
    const QString one = newFolder(source, QStringLiteral("one"));
    const QString two = newFolder(source, QStringLiteral("two"), one);
    const QString three = newFolder(source, QStringLiteral("three"), two);
    const QString binned = newFolder(source, QStringLiteral("binned"), one);
    runTask(trashRepository.trashFolder(binned));

    // These fields are set so that the copy can show which of them travel: summary and transcript
    // do, while the pending flag and the pin set below are dropped.
    NewNoteOptions options;
    options.summary = {QStringLiteral("point")};
    options.rawTranscript = QStringLiteral("spoken");
    options.pending = true;
    const QString deep = addNote(
        source, QStringLiteral("deep"),
        {paragraph(QStringLiteral("p")), testing::block(NoteBlockType::bullet, "b", 1)}, three, options);
    runTask(repository.setPinned(deep, true));
    clock.advance(1000);
    newNote(source, QStringLiteral("top"));
    newNote(source, QStringLiteral("in binned folder"), binned);
    runTask(trashRepository.trashNote(newNote(source, QStringLiteral("trashed"))));

    const QString copy = runTask(notebookRepository.duplicateNotebook(source));

    EXPECT_NE(copy, source);
    EXPECT_EQ(runTask(notebookRepository.getNotebookName(copy)), QStringLiteral("Project (duplicate)"));
    // folderPaths names a folder with its direct parent alone, so three, which lies under one/two,
    // reads "two/three". The trashed folder binned has no copy.
    EXPECT_EQ(folderPaths(copy), (QStringList{"one", "one/two", "two/three"}));
    const QList<Folder> copiedFolders = runTask(notebookRepository.getFolders(copy));
    for (const Folder& f : copiedFolders) EXPECT_FALSE(QStringList({one, two, three}).contains(f.id));

    const QList<Note> notes = runTask(repository.getNotesInNotebook(copy, true, NoteSort::manual));
    ASSERT_EQ(titles(notes), (QStringList{"deep", "top"}));  // pinned source first: it is copied first
    // The copies are numbered afresh, one step of 1000 apart in the order they were copied.
    EXPECT_EQ(notes[1].position, notes[0].position + 1000);
    const Note copied = *runTask(repository.getNote(notes[0].id));
    const Note original = *runTask(repository.getNote(deep));
    // The note lay in three, the third folder made, so its copy must point at the third copied
    // folder and not at the source's folder id.
    EXPECT_EQ(copied.folderId, copiedFolders[2].id);
    EXPECT_FALSE(copied.pinned);
    EXPECT_FALSE(copied.pending);
    EXPECT_EQ(copied.summary, original.summary);
    EXPECT_EQ(copied.rawTranscript, original.rawTranscript);
    ASSERT_EQ(copied.blocks.size(), 2);
    EXPECT_EQ(copied.blocks[1].text, "b");
    EXPECT_EQ(copied.blocks[1].indent, 1);
    // Two hits, one for the source and one for the copy, show that duplicating also writes the
    // full-text rows.
    EXPECT_EQ(titles(runTask(noteSearch.search(QStringLiteral("top")))), (QStringList{"top", "top"}));

    const int notebooks = int(count("notebooks"));
    // An unknown source is no error: the given id comes back and no notebook row is added.
    EXPECT_EQ(runTask(notebookRepository.duplicateNotebook(QStringLiteral("gone"))), QStringLiteral("gone"));
    EXPECT_EQ(count("notebooks"), notebooks);
}

TEST_F(NotebookRepositoryTest, MovingANotebookIntoAnotherMakesItAFolderAndTrashesTheEmptyShell) {
    const QString source = newNotebook(QStringLiteral("Trip"));
    const QString days = newFolder(source, QStringLiteral("days"));
    newFolder(source, QStringLiteral("monday"), days);
    const QString binned = newFolder(source, QStringLiteral("binned"));
    runTask(trashRepository.trashFolder(binned));
    newNote(source, QStringLiteral("top note"));
    newNote(source, QStringLiteral("day note"), days);
    const QString trashedNote = newNote(source, QStringLiteral("trashed note"));
    runTask(trashRepository.trashNote(trashedNote));

    const QString target = newNotebook(QStringLiteral("Life"));
    const QString parent = newFolder(target, QStringLiteral("travel"));

    runTask(notebookRepository.moveNotebookIntoFolder(source, target, parent));

    // The notebook Trip has become a folder under travel. Its top-level folder days now hangs
    // under Trip, while monday keeps days as its parent.
    EXPECT_EQ(folderPaths(target), (QStringList{"Trip/days", "days/monday", "travel", "travel/Trip"}));
    // Trashed rows move along and stay trashed. Left behind, they would still belong to the
    // emptied source notebook.
    EXPECT_EQ(text("folders", binned, "notebook_id"), target);
    EXPECT_EQ(state("folders", binned), "trashed");
    const QList<Note> moved = runTask(repository.getNotesInNotebook(target, true, NoteSort::title));
    ASSERT_EQ(titles(moved), (QStringList{"day note", "top note"}));
    // Moved folders keep their ids, so a note that was in days needs no new folder. A note from
    // the top level goes into the new Trip folder, whose id is not known here and is therefore
    // checked by name.
    EXPECT_EQ(moved[0].folderId, days);
    EXPECT_EQ(text("folders", *moved[1].folderId, "name"), "Trip");
    EXPECT_EQ(text("notes", trashedNote, "notebook_id"), target);

    EXPECT_EQ(state("notebooks", source), "trashed");
    // These counts have no filter on state, so not even a trashed or tombstoned row may still name
    // the source notebook.
    EXPECT_EQ(count("folders WHERE notebook_id = ?1", {source}), 0);
    EXPECT_EQ(count("notes WHERE notebook_id = ?1", {source}), 0);
    EXPECT_EQ(orphans(), 0);
}

}  // namespace
}  // namespace vellis
