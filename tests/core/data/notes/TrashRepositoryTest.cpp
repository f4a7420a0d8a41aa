// The three levels of trash (notes, folders with their subtree, notebooks), permanent deletion and
// emptying the trash, on a real database.
#include "NoteTreeFixture.h"

#include <gtest/gtest.h>

#include <functional>

namespace vellis {
namespace {

using testing::runTask;

class TrashRepositoryTest : public testing::NoteTreeFixture {};

TEST_F(TrashRepositoryTest, TrashingANotebookHidesItsNotesWithoutListingThemInTheTrash) {
    const QString work = newNotebook(QStringLiteral("Work"));
    const QString home = newNotebook(QStringLiteral("Home"));
    const QString ideas = newFolder(work, QStringLiteral("Ideas"));
    newNote(work, QStringLiteral("top"));
    newNote(work, QStringLiteral("filed"), ideas);
    const QString binned = newNote(work, QStringLiteral("binned"));
    runTask(trashRepository.trashNote(binned));
    newNote(home, QStringLiteral("elsewhere"));

    clock.advance(1000);
    runTask(trashRepository.trashNotebook(work));
    EXPECT_EQ(visibleTitles(), QStringList{"elsewhere"});
    EXPECT_TRUE(runTask(noteSearch.search(QStringLiteral("filed"))).isEmpty());
    EXPECT_EQ(titles(runTask(trashRepository.getTrash())), QStringList{"binned"});
    EXPECT_EQ(notebookNames(), QStringList{"Home"});
    EXPECT_EQ(runTask(trashRepository.getTrashedNotebooks()), (QList<Notebook>{{work, "Work", 2, 0.0}}));
    EXPECT_EQ(runTask(notebookRepository.getNotebookName(work)), QStringLiteral("Work"));
    // Folders and notes keep their own state: restoring the notebook brings them back as they were.
    EXPECT_EQ(state(QStringLiteral("folders"), ideas), "live");
    EXPECT_EQ(titles(runTask(repository.getNotesInNotebook(work, true, NoteSort::title))),
              (QStringList{"filed", "top"}));

    runTask(trashRepository.restoreNotebook(work));
    EXPECT_EQ(visibleTitles(), (QStringList{"elsewhere", "filed", "top"}));
    EXPECT_TRUE(runTask(trashRepository.getTrashedNotebooks()).isEmpty());
    EXPECT_EQ(titles(runTask(trashRepository.getTrash())), QStringList{"binned"});
}

TEST_F(TrashRepositoryTest, TrashingAFolderKeepsTheEarlierTimeOfASubFolderAndRestoringBringsAllBack) {
    const QString nb = newNotebook(QStringLiteral("nb"));
    const QString a = newFolder(nb, QStringLiteral("A"));
    const QString b = newFolder(nb, QStringLiteral("B"), a);
    const QString c = newFolder(nb, QStringLiteral("C"), b);
    const QString d = newFolder(nb, QStringLiteral("D"), a);
    newNote(nb, QStringLiteral("in A"), a);
    newNote(nb, QStringLiteral("in C"), c);
    runTask(trashRepository.trashNote(newNote(nb, QStringLiteral("trashed in D"), d)));

    const qint64 dayBefore = clock.nowMs();
    runTask(trashRepository.trashFolder(b));
    clock.advance(86'400'000);
    const qint64 later = clock.nowMs();
    runTask(trashRepository.trashFolder(a));

    EXPECT_EQ(text("folders", a, "deleted_at").toLongLong(), later);
    EXPECT_EQ(text("folders", d, "deleted_at").toLongLong(), later);
    EXPECT_EQ(text("folders", b, "deleted_at").toLongLong(), dayBefore);
    EXPECT_EQ(text("folders", c, "deleted_at").toLongLong(), dayBefore);
    EXPECT_TRUE(visibleTitles().isEmpty());
    EXPECT_TRUE(runTask(notebookRepository.getFolders(nb)).isEmpty());
    // Only the top-most trashed folder is listed, counting the untrashed notes of its whole subtree.
    const QList<TrashedFolder> trashed = runTask(trashRepository.getTrashedFolders());
    ASSERT_EQ(trashed.size(), 1);
    EXPECT_EQ(trashed[0].folder.id, a);
    EXPECT_EQ(trashed[0].folder.deletedAt, later);
    EXPECT_EQ(trashed[0].noteCount, 2);

    runTask(trashRepository.restoreFolder(a));
    for (const QString& id : {a, b, c, d}) EXPECT_EQ(state("folders", id), "live");
    EXPECT_EQ(visibleTitles(), (QStringList{"in A", "in C"}));
    EXPECT_EQ(folderPaths(nb), (QStringList{"A", "A/B", "B/C", "A/D"}));
}

// A note sent to the trash on its own, whose folder or notebook followed it there later: restoring
// the note takes it out of the trash but not into view until its parent is restored too.
TEST_F(TrashRepositoryTest, RestoringIntoAParentThatIsItselfInTheTrash) {
    struct Case {
        const char* name;
        std::function<void(const QString& nb, const QString& folder)> trashParent;
        std::function<void(const QString& nb, const QString& folder)> restoreParent;
    };
    const std::vector<Case> cases = {
        {"folder", [&](const QString&, const QString& f) { runTask(trashRepository.trashFolder(f)); },
         [&](const QString&, const QString& f) { runTask(trashRepository.restoreFolder(f)); }},
        {"notebook", [&](const QString& nb, const QString&) { runTask(trashRepository.trashNotebook(nb)); },
         [&](const QString& nb, const QString&) { runTask(trashRepository.restoreNotebook(nb)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString nb = newNotebook(QStringLiteral("nb"));
        const QString parent = newFolder(nb, QStringLiteral("parent"));
        const QString id = newNote(nb, QStringLiteral("note"), parent);
        runTask(trashRepository.trashNote(id));
        clock.advance(1000);
        c.trashParent(nb, parent);
        EXPECT_EQ(titles(runTask(trashRepository.getTrash())), QStringList{"note"});

        runTask(trashRepository.restoreNote(id));
        EXPECT_EQ(state("notes", id), "live");
        EXPECT_TRUE(runTask(trashRepository.getTrash()).isEmpty());
        EXPECT_TRUE(visibleTitles().isEmpty());

        c.restoreParent(nb, parent);
        EXPECT_EQ(visibleTitles(), QStringList{"note"});
        runTask(trashRepository.deleteNotebook(nb));
    }
}

// Each way of deleting for good leaves tombstones that sync carries, never live children, and
// takes the notes' blocks, versions and full-text rows with them.
TEST_F(TrashRepositoryTest, PermanentDeletionLeavesTombstonesAndNoLiveChildren) {
    struct Case {
        const char* name;
        std::function<void(const QString& nb, const QString& top, const QString& note)> remove;
        QStringList survivors;
    };
    const std::vector<Case> cases = {
        {"deleteNote",
         [&](const QString&, const QString&, const QString& n) { runTask(trashRepository.deleteNote(n)); },
         {"in sub", "top level", "trashed in sub"}},
        {"deleteFolderPermanently",
         [&](const QString&, const QString& f, const QString&) {
             runTask(trashRepository.deleteFolderPermanently(f));
         },
         {"top level"}},
        {"deleteNotebook",
         [&](const QString& nb, const QString&, const QString&) {
             runTask(trashRepository.deleteNotebook(nb));
         },
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString nb = newNotebook(QStringLiteral("nb"));
        const QString top = newFolder(nb, QStringLiteral("top"));
        const QString sub = newFolder(nb, QStringLiteral("sub"), top);
        runTask(trashRepository.trashFolder(sub));
        const QString inTop = newNote(nb, QStringLiteral("in top"), top);
        runTask(versionRepository.snapshotNote(inTop));
        newNote(nb, QStringLiteral("in sub"), sub);
        runTask(trashRepository.trashNote(newNote(nb, QStringLiteral("trashed in sub"), sub)));
        newNote(nb, QStringLiteral("top level"));

        c.remove(nb, top, inTop);

        QStringList live;
        for (const SqlRow& row : rows("SELECT title FROM notes WHERE is_deleted = 0 ORDER BY title")) {
            live << row.text("title");
        }
        EXPECT_EQ(live, c.survivors);
        EXPECT_EQ(state("notes", inTop), "tombstone");
        EXPECT_EQ(count("note_blocks WHERE note_id = ?1 AND is_deleted = 0", {inTop}), 0);
        EXPECT_EQ(count("note_versions WHERE note_id = ?1 AND is_deleted = 0", {inTop}), 0);
        EXPECT_EQ(count("note_versions WHERE note_id = ?1", {inTop}), 1);
        EXPECT_EQ(count("notes_fts WHERE note_id = ?1", {inTop}), 0);
        EXPECT_EQ(count("notes_fts"), live.size());
        EXPECT_EQ(orphans(), 0);

        execute(QStringLiteral("DELETE FROM notes"));
        execute(QStringLiteral("DELETE FROM folders"));
        execute(QStringLiteral("DELETE FROM notebooks"));
        executeDirect(QStringLiteral("DELETE FROM notes_fts"));
    }
}

TEST_F(TrashRepositoryTest, EmptyTrashRemovesWholeSubtreesAndLeavesNoOrphans) {
    const QString keep = newNotebook(QStringLiteral("Keep"));
    const QString keptFolder = newFolder(keep, QStringLiteral("kept"));
    newNote(keep, QStringLiteral("kept note"), keptFolder);
    const QString binnedNote = newNote(keep, QStringLiteral("binned note"));
    runTask(trashRepository.trashNote(binnedNote));

    // A trashed folder tree with things below it that are not in the trash themselves: a sub-folder
    // restored on its own, a folder created there later, and a note moved in after the trashing.
    const QString a = newFolder(keep, QStringLiteral("A"));
    const QString b = newFolder(keep, QStringLiteral("B"), a);
    const QString noteInB = newNote(keep, QStringLiteral("note in B"), b);
    runTask(trashRepository.trashFolder(a));
    runTask(trashRepository.restoreFolder(b));
    const QString late = newFolder(keep, QStringLiteral("late"), a);
    const QString moved = newNote(keep, QStringLiteral("moved in"));
    runTask(repository.moveNote(moved, keep, late));

    // A trashed notebook whose folders and notes are not trashed themselves.
    const QString gone = newNotebook(QStringLiteral("Gone"));
    const QString goneFolder = newFolder(gone, QStringLiteral("gone folder"));
    const QString goneNote = newNote(gone, QStringLiteral("gone note"), goneFolder);
    runTask(trashRepository.trashNotebook(gone));

    runTask(trashRepository.emptyTrash());

    EXPECT_TRUE(runTask(trashRepository.getTrash()).isEmpty());
    EXPECT_TRUE(runTask(trashRepository.getTrashedFolders()).isEmpty());
    EXPECT_TRUE(runTask(trashRepository.getTrashedNotebooks()).isEmpty());
    EXPECT_EQ(orphans(), 0);
    EXPECT_EQ(visibleTitles(), QStringList{"kept note"});
    EXPECT_EQ(folderPaths(keep), QStringList{"kept"});
    EXPECT_EQ(notebookNames(), QStringList{"Keep"});
    for (const QString& id : {binnedNote, noteInB, moved, goneNote})
        EXPECT_EQ(state("notes", id), "tombstone");
    for (const QString& id : {a, b, late, goneFolder}) EXPECT_EQ(state("folders", id), "tombstone");
    EXPECT_EQ(state("notebooks", gone), "tombstone");
    EXPECT_EQ(count("notes_fts"), 1);
}

class TrashRepositoryAcrossDevicesTest : public testing::TwoDeviceFixture {};

// The other device makes sub-folder B under A while this one moves A to another notebook; after
// sync, B sits in A's old notebook under A. Emptying the trash with A in it, or with A's new
// notebook in it, must take B and its note along, on both devices, or B is left live under a
// parent that is gone: hidden, out of reach, and its note still listed.
TEST_F(TrashRepositoryAcrossDevicesTest, EmptyingTheTrashTakesSubFoldersInOtherNotebooksAlong) {
    const std::pair<const char*, std::function<void(const QString&, const QString&)>> cases[] = {
        {"the folder in the trash",
         [this](const QString& folderA, const QString&) { runTask(trashRepository.trashFolder(folderA)); }},
        {"its new notebook in the trash",
         [this](const QString&, const QString& notebook) {
             runTask(trashRepository.trashNotebook(notebook));
         }},
    };
    for (const auto& [name, trash] : cases) {
        SCOPED_TRACE(name);
        const QString first = newNotebook(QStringLiteral("First"));
        const QString second = newNotebook(QStringLiteral("Second"));
        const QString a = newFolder(first, QStringLiteral("A"));
        push();

        const QString b = runTask(other.notebooks->createFolder(first, QStringLiteral("B"), a));
        const QString noteInB =
            runTask(other.notes->createNote(first, b, QStringLiteral("in B"), NoteStyle::outline, {}));
        runTask(notebookRepository.moveFolder(a, second, std::nullopt));
        pull();
        push();
        ASSERT_EQ(text(QStringLiteral("folders"), b, QStringLiteral("notebook_id")), first);
        ASSERT_EQ(text(QStringLiteral("folders"), a, QStringLiteral("notebook_id")), second);

        trash(a, second);
        runTask(trashRepository.emptyTrash());
        push();

        EXPECT_EQ(orphans(), 0);
        EXPECT_EQ(state(QStringLiteral("folders"), b), "tombstone");
        EXPECT_EQ(state(QStringLiteral("notes"), noteInB), "tombstone");
        EXPECT_FALSE(visibleTitles().contains(QStringLiteral("in B")));
        for (const auto& [table, id] : {std::pair{"folders", b}, std::pair{"notes", noteInB}}) {
            const auto there =
                otherRows(QStringLiteral("SELECT is_deleted FROM %1 WHERE id = ?1").arg(table), {id});
            ASSERT_EQ(there.size(), 1u);
            EXPECT_EQ(there.front().integer(QStringLiteral("is_deleted")), 1) << table;
        }
    }
}

}  // namespace
}  // namespace vellis
