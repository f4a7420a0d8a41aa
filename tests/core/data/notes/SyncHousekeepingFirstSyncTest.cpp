// The first-sync strategies and the full-text rebuild, on two devices that exchange changesets.
#include "NoteTreeFixture.h"
#include "core/data/model/MergeStrategy.h"

#include <gtest/gtest.h>

namespace vellis {
namespace {

using testing::runTask;

// Plays out a first sign-in: one device already has notebooks, a second device makes its own, and
// pull() brings those rows over before a merge strategy runs. The strategies are given the ids of
// the local notebooks, which is how they tell the two sides apart, as names may be equal on both.
// The tests then check which rows survive, which become tombstones or go to the trash, and what
// the search finds. One test makes each strategy fail part way, and the last ones cover the
// emptiness check, the removal of notebooks and the full-text rebuild.
class SyncHousekeepingFirstSyncTest : public testing::TwoDeviceFixture {
protected:
    // These helpers write through the second device's repositories, so the local database knows
    // nothing of the rows until pull() is called.
    QString otherNotebook(const QString& name) { return runTask(other.notebooks->createNotebook(name)); }
    QString otherFolder(const QString& notebookId, const QString& name) {
        return runTask(other.notebooks->createFolder(notebookId, name));
    }
    QString otherNote(const QString& notebookId, const QString& title, std::optional<QString> folderId) {
        // The body repeats the title, so a note called "Draft" has that word both in its title and
        // in its block "Draft body".
        return runTask(other.notes->createNote(notebookId, folderId, title, NoteStyle::outline,
                                               {testing::paragraph(title + QStringLiteral(" body"))}));
    }
    QCoro::Task<> runStrategy(MergeStrategy strategy, QStringList localIds) {
        switch (strategy) {
            case MergeStrategy::autoMerge:
                return housekeeping.autoMergeOnSignIn(localIds);
            case MergeStrategy::keepSeparate:
                return housekeeping.keepSyncedSeparate(localIds);
            case MergeStrategy::discardLocal:
                return housekeeping.discardLocalNotes(localIds);
        }
        // Reached just for a value outside the three enumerators. The switch has no default, so
        // without this line the function could end without returning a task.
        return housekeeping.discardLocalNotes(localIds);
    }
    // The device's visible notes, as "notebook/folder/title", sorted.
    static QStringList library(VellisDatabase& db) {
        QStringList entries;
        // The LEFT JOIN and COALESCE keep notes that lie in no folder and give them an empty
        // middle part, as in "Home//Untouched". The database is a parameter so that the same
        // listing can be compared on both devices.
        for (const SqlRow& row : db.runBlocking([](SqlCrdt& crdt) {
                 return crdt.query(QStringLiteral(
                     "SELECT nb.name AS notebook, COALESCE(f.name, '') AS folder, n.title AS title FROM "
                     "notes n "
                     "JOIN notebooks nb ON nb.id = n.notebook_id LEFT JOIN folders f ON f.id = n.folder_id "
                     "WHERE n.is_deleted = 0 AND n.deleted_at IS NULL AND nb.is_deleted = 0 "
                     "AND nb.deleted_at IS NULL"));
             })) {
            entries << row.text("notebook") + '/' + row.text("folder") + '/' + row.text("title");
        }
        entries.sort();
        return entries;
    }
};

TEST_F(SyncHousekeepingFirstSyncTest, AutoMergeJoinsSameNamedNotebooksFoldersAndSuffixesClashingTitles) {
    const QString localWork = newNotebook(QStringLiteral("Work"));
    const QString localIdeas = newFolder(localWork, QStringLiteral("Ideas"));
    newNote(localWork, QStringLiteral("Plan"), localIdeas);
    newNote(localWork, QStringLiteral("Only here"), localIdeas);
    newNote(localWork, QStringLiteral("Loose"));
    const QString alreadyLocal = newNote(localWork, QStringLiteral("Memo (Local)"));
    const QString binned = newNote(localWork, QStringLiteral("Binned"), localIdeas);
    // A trashed note and, below, a trashed folder sit inside the folder that will be merged away,
    // to check that hidden rows are carried over as well.
    runTask(trashRepository.trashNote(binned));
    const QString binnedFolder = newFolder(localWork, QStringLiteral("Old"), localIdeas);
    runTask(trashRepository.trashFolder(binnedFolder));
    const QString home = newNotebook(QStringLiteral("Home"));
    newNote(home, QStringLiteral("Untouched"));
    const QStringList localIds{localWork, home};

    // Differs from "Work" in case and in surrounding spaces and must still match it. The folder
    // "ideas" differs from "Ideas" in case.
    const QString syncedWork = otherNotebook(QStringLiteral("  work "));
    const QString syncedIdeas = otherFolder(syncedWork, QStringLiteral("ideas"));
    const QString syncedPlan = otherNote(syncedWork, QStringLiteral("Plan"), syncedIdeas);
    otherNote(syncedWork, QStringLiteral("Memo (Local)"), std::nullopt);
    pull();

    runTask(housekeeping.autoMergeOnSignIn(localIds));

    // The synced notebook survives with its own spelling, spaces included. Home has no namesake
    // and stays as it was.
    EXPECT_EQ(notebookNames(), (QStringList{"  work ", "Home"}));
    // The merged local rows become tombstones, not trash, so they cannot come back as a second
    // Work next to the merged one.
    EXPECT_EQ(state("notebooks", localWork), "tombstone");
    EXPECT_EQ(state("folders", localIdeas), "tombstone");
    EXPECT_EQ(folderPaths(syncedWork), QStringList{"ideas"});
    // A title that already ends in "(Local)" is not suffixed again.
    const QStringList expected{
        "  work //Loose",          "  work //Memo (Local)",      "  work //Memo (Local) (Synced)",
        "  work /ideas/Only here", "  work /ideas/Plan (Local)", "  work /ideas/Plan (Synced)",
        "Home//Untouched"};
    // Plan exists on both sides in the same folder, so both copies get a suffix. Loose and "Only
    // here" clash with nothing and keep their titles. The synced memo clashes with the local "Memo
    // (Local)" and becomes "Memo (Local) (Synced)".
    EXPECT_EQ(library(*database), expected);
    EXPECT_EQ(text("notes", alreadyLocal, "title"), "Memo (Local)");
    // The trashed note and folder now point at the synced notebook and at the synced ideas folder.
    // Had they kept the old ids, they would hang under tombstones.
    EXPECT_EQ(text("notes", binned, "notebook_id"), syncedWork);
    EXPECT_EQ(text("notes", binned, "folder_id"), syncedIdeas);
    EXPECT_EQ(text("folders", binnedFolder, "notebook_id"), syncedWork);
    EXPECT_EQ(text("folders", binnedFolder, "parent_id"), syncedIdeas);
    EXPECT_EQ(state("folders", binnedFolder), "trashed");
    // The search finds the new titles, so the strategy has to refresh the full text of the notes
    // it renames.
    QStringList found = titles(runTask(noteSearch.search(QStringLiteral("Synced"))));
    found.sort();
    EXPECT_EQ(found, (QStringList{"Memo (Local) (Synced)", "Plan (Synced)"}));
    EXPECT_EQ(orphans(), 0);

    // The other device converges on the same library once it receives the result.
    push();
    EXPECT_EQ(library(*otherDatabase), expected);
    // The same id now has the new title, so the synced note was renamed in place and not replaced
    // by a copy.
    EXPECT_EQ(runTask(other.notes->getNote(syncedPlan))->title, "Plan (Synced)");
}

TEST_F(SyncHousekeepingFirstSyncTest, AutoMergeOfOnlyLocalNotebooksKeepsTheFirstByPosition) {
    const QString first = newNotebook(QStringLiteral("Ideas"));
    const QString second = newNotebook(QStringLiteral("ideas"));
    const QString sub = newFolder(first, QStringLiteral("sub"));
    newNote(first, QStringLiteral("from the other"), sub);
    // Puts the later notebook in front. The survivor is chosen by position, so "ideas" wins
    // although "Ideas" was made first.
    runTask(notebookRepository.setNotebookOrder({second, first}));

    runTask(housekeeping.autoMergeOnSignIn({first, second}));

    EXPECT_EQ(notebookNames(), QStringList{"ideas"});
    EXPECT_EQ(state("notebooks", first), "tombstone");
    // The folder sub is not moved: its old row is a tombstone, and the sub listed in the surviving
    // notebook is a different row. The note goes there with its title unchanged.
    EXPECT_EQ(state("folders", sub), "tombstone");
    EXPECT_EQ(titles(runTask(repository.getNotesInNotebook(second))), QStringList{"from the other"});
    EXPECT_EQ(folderPaths(second), QStringList{"sub"});
}

TEST_F(SyncHousekeepingFirstSyncTest, KeepSeparateRenamesOnlySyncedNotebooksThatShareALocalName) {
    const QString journal = newNotebook(QStringLiteral("Journal"));
    const QString recipes = newNotebook(QStringLiteral("Recipes"));
    otherNotebook(QStringLiteral("journal"));
    otherNotebook(QStringLiteral("Travel"));
    pull();

    runTask(housekeeping.keepSyncedSeparate({journal, recipes}));

    QStringList names = notebookNames();
    names.sort();
    // The synced journal gets the suffix, while the local Journal keeps its name and Travel, which
    // has no local namesake, is left alone. The sort is case-sensitive, so the lower-case name
    // comes last.
    EXPECT_EQ(names, (QStringList{"Journal", "Recipes", "Travel", "journal (Synced)"}));
}

TEST_F(SyncHousekeepingFirstSyncTest, DiscardLocalSendsTheLocalNotebooksToTheTrash) {
    const QString local = newNotebook(QStringLiteral("Local"));
    newNote(local, QStringLiteral("kept in trash"));
    otherNote(otherNotebook(QStringLiteral("Synced")), QStringLiteral("synced note"), std::nullopt);
    pull();

    runTask(housekeeping.discardLocalNotes({local}));

    EXPECT_EQ(notebookNames(), QStringList{"Synced"});
    // The notebook is in the trash with its one note, not a tombstone, so the user can still take
    // it back. Trashed notebooks are listed here with position 0.
    EXPECT_EQ(runTask(trashRepository.getTrashedNotebooks()), (QList<Notebook>{{local, "Local", 1, 0.0}}));
    runTask(trashRepository.restoreNotebook(local));
    // Restoring the notebook is enough to bring its note back, next to the synced one that was
    // never touched.
    EXPECT_EQ(visibleTitles(), (QStringList{"kept in trash", "synced note"}));
}

// A strategy whose last write fails leaves every row as it was before it started.
TEST_F(SyncHousekeepingFirstSyncTest, AStrategyThatFailsPartWayLeavesTheStoreAsItWas) {
    const QString work = newNotebook(QStringLiteral("Work"));
    const QString ideas = newFolder(work, QStringLiteral("Ideas"));
    newNote(work, QStringLiteral("Plan"), ideas);
    const QString play = newNotebook(QStringLiteral("Play"));
    const QString syncedWork = otherNotebook(QStringLiteral("Work"));
    otherNote(syncedWork, QStringLiteral("Plan"), otherFolder(syncedWork, QStringLiteral("Ideas")));
    otherNotebook(QStringLiteral("Play"));
    pull();

    struct Case {
        MergeStrategy strategy;
        const char* refusal;  // the trigger that makes the strategy's last write fail
    };
    // RAISE(ABORT) undoes just the statement that was refused, so the strategy's earlier writes
    // disappear only if they share one transaction that is rolled back. Two of the triggers refuse
    // Play, the second notebook, so that work on the first can already have been done.
    const std::vector<Case> cases = {
        {MergeStrategy::autoMerge,
         "CREATE TRIGGER refuse BEFORE UPDATE OF is_deleted ON notebooks BEGIN SELECT RAISE(ABORT, 'no'); "
         "END"},
        {MergeStrategy::keepSeparate,
         "CREATE TRIGGER refuse BEFORE UPDATE OF name ON notebooks WHEN NEW.name = 'Play (Synced)' "
         "BEGIN SELECT RAISE(ABORT, 'no'); END"},
        {MergeStrategy::discardLocal,
         "CREATE TRIGGER refuse BEFORE UPDATE OF deleted_at ON notebooks WHEN OLD.name = 'Play' "
         "BEGIN SELECT RAISE(ABORT, 'no'); END"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.strategy));
        const QStringList before = snapshot();
        executeDirect(QString::fromLatin1(c.refusal));
        EXPECT_ANY_THROW(runTask(runStrategy(c.strategy, {work, play})));
        // The trigger has to go before the next case, which creates one of the same name. Each
        // case can reuse the same rows because the failed one before it changed nothing.
        executeDirect(QStringLiteral("DROP TRIGGER refuse"));
        EXPECT_EQ(snapshot(), before);
    }
    // Without the refusal the same strategy goes through.
    runTask(runStrategy(MergeStrategy::autoMerge, {work, play}));
    EXPECT_EQ(notebookNames(), (QStringList{"Work", "Play"}));
    // Both sides spell the names alike, so the list of names cannot show which notebooks survived.
    // The states of the local ids do.
    EXPECT_EQ(state("notebooks", work), "tombstone");
    EXPECT_EQ(state("notebooks", play), "tombstone");
}

TEST_F(SyncHousekeepingFirstSyncTest, EmptyLocalNotebooksAreCheckedAndRemoved) {
    const QString empty = newNotebook(QStringLiteral("Empty"));
    const QString onlyTrashed = newNotebook(QStringLiteral("Only trashed"));
    runTask(trashRepository.trashNote(newNote(onlyTrashed, QStringLiteral("binned"))));
    const QString folderOnly = newNotebook(QStringLiteral("Folder only"));
    newFolder(folderOnly, QStringLiteral("f"));

    struct Case {
        QStringList ids;
        bool expected;
    };
    // A trashed note counts as a note, since removing its notebook would lose it, while a folder
    // alone does not. One notebook with a note is enough for true, and an empty list gives false.
    const std::vector<Case> cases = {{{}, false},
                                     {{empty}, false},
                                     {{empty, folderOnly}, false},
                                     {{onlyTrashed}, true},
                                     {{empty, onlyTrashed}, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ids.join(',').toStdString());
        EXPECT_EQ(runTask(housekeeping.hasNotesInNotebooks(c.ids)), c.expected);
    }

    runTask(housekeeping.removeNotebooks({empty, folderOnly}));
    EXPECT_EQ(notebookNames(), QStringList{"Only trashed"});
    EXPECT_EQ(state("notebooks", folderOnly), "tombstone");
    // Removing a notebook takes its folders with it, so f is no longer live either.
    EXPECT_EQ(count("folders WHERE is_deleted = 0"), 0);
}

TEST_F(SyncHousekeepingFirstSyncTest, RebuildingFullTextAfterAPullFollowsTheMergedRows) {
    const QString nb = otherNotebook(QStringLiteral("Shared"));
    const QString renamed = otherNote(nb, QStringLiteral("Draft"), std::nullopt);
    const QString removed = otherNote(nb, QStringLiteral("Doomed"), std::nullopt);
    pull();
    // The pull brought the rows without full text, so this first rebuild is what makes both notes
    // searchable.
    runTask(housekeeping.rebuildFtsForNotes({renamed, removed}));
    EXPECT_EQ(titles(runTask(noteSearch.search(QStringLiteral("Doomed")))), QStringList{"Doomed"});

    NoteUpdate update;
    update.title = QStringLiteral("Final");
    update.blocks = QList<NoteBlock>{testing::paragraph(QStringLiteral("polished words"))};
    runTask(other.notes->updateNote(renamed, update));
    runTask(other.trash->deleteNote(removed));
    pull();
    // A merge writes rows only; the search still answers from the old full-text rows.
    EXPECT_EQ(titles(runTask(noteSearch.search(QStringLiteral("Draft")))), QStringList{"Final"});
    EXPECT_TRUE(runTask(noteSearch.search(QStringLiteral("polished"))).isEmpty());
    EXPECT_EQ(count("notes_fts WHERE note_id = ?1", {removed}), 1);

    // The list may hold live, tombstoned and unknown ids at once. The first is indexed again, the
    // second loses its full-text row, and the third is passed over without an error.
    runTask(housekeeping.rebuildFtsForNotes({renamed, removed, QStringLiteral("never seen")}));
    EXPECT_TRUE(runTask(noteSearch.search(QStringLiteral("Draft"))).isEmpty());
    EXPECT_EQ(titles(runTask(noteSearch.search(QStringLiteral("polished")))), QStringList{"Final"});
    EXPECT_EQ(count("notes_fts WHERE note_id = ?1", {removed}), 0);
    EXPECT_TRUE(runTask(housekeeping.isNoteTombstoned(removed)));
}

}  // namespace
}  // namespace vellis
