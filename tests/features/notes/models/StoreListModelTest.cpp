/*
 * Checks that open list models follow the store by themselves: a write, a merged changeset or an
 * announced table change makes them reload, and the new rows are worked into the old ones without
 * a model reset. Tests open lists over one encrypted store, change data through repositories,
 * plain SQL or another replica, wait for the loads and compare row texts. Signal spies, persistent
 * indexes and a real list view show how the change was announced, since selection and scroll
 * position depend on that. The waiting is essential, because a write returns before the lists have
 * reloaded.
 */
#include "ModelStoreFixture.h"
#include "features/notes/models/FolderListModel.h"
#include "features/notes/models/NoteListModel.h"
#include "features/notes/models/NoteVersionsModel.h"
#include "features/notes/models/NotebookListModel.h"
#include "features/notes/models/SearchResultsModel.h"
#include "features/notes/models/TrashModels.h"
#include "replication/SqlCrdt.h"
#include "ui/widgets/VellisListView.h"

#include <QAbstractItemModelTester>
#include <QThread>

#include <functional>
#include <vector>

using namespace vellis;
using namespace vellis::testing;

namespace {

// What a replica sends: its rows (only its own with a node id) through the exchanged JSON form.
CrdtChangeset sent(OpenNoteStore& replica, std::optional<QString> onlyNodeId) {
    // The round trip through JSON means that a merge is tested with values that survived
    // serialisation, not with the in-memory changeset.
    return parseCrdtChangeset(crdtChangesetToJson(
        replica.db->runBlocking([&](SqlCrdt& crdt) { return crdt.getChangeset(onlyNodeId); })));
}

// Starts each test with an empty store in its own temporary folder. The references stay valid for
// the whole test because the fixture holds the store.
class StoreListModelTest : public ::testing::Test {
protected:
    TempFolder folder;
    std::shared_ptr<OpenNoteStore> store = openStore(folder.file("vellis.db"));
    NoteRepository& repository = *store->repositories.notes;
    NotebookRepository& notebookRepository = *store->repositories.notebooks;
    TrashRepository& trashRepository = *store->repositories.trash;
    VersionRepository& versionRepository = *store->repositories.versions;
};

}  // namespace

// The steps form one story on the same note, folder and notebooks, so their order matters: each
// check relies on what earlier steps left behind. No step asks a list to refresh; rows can only
// change through the store's announcements.
TEST_F(StoreListModelTest, WritesThroughTheRepositoryRefreshEveryOpenListWithoutARefreshCall) {
    const QString home = runTask(notebookRepository.createNotebook("Home"));
    const QString work = runTask(notebookRepository.createNotebook("Work"));

    NoteListModel all(store, NoteListModel::allNotes);
    NoteListModel homeNotes(store, home);
    NoteListModel workNotes(store, work);
    FolderListModel homeFolders(store, home);
    NotebookListModel notebooks(store);
    NotebookListModel trashedNotebooks(store, NotebookListModel::Shelf::trash);
    TrashedNotesModel trashedNotes(store);
    TrashedFoldersModel trashedFolders(store);
    SearchResultsModel search(store, "milk");
    // Held through the base class so that all kinds of list can be waited for in one loop. The
    // versions list joins later, as it needs the id of a note that doesn't exist yet.
    std::vector<StoreListModel*> lists = {&all,          &homeNotes,      &workNotes,
                                          &homeFolders,  &notebooks,      &trashedNotebooks,
                                          &trashedNotes, &trashedFolders, &search};
    // Each tester checks its model's signals and indexes on every change and aborts the run on the
    // first inconsistency.
    std::vector<std::unique_ptr<QAbstractItemModelTester>> testers;
    for (StoreListModel* list : lists)
        testers.push_back(std::make_unique<QAbstractItemModelTester>(
            list, QAbstractItemModelTester::FailureReportingMode::Fatal));

    // Filled in by the first step. The lambdas capture these by reference, so later steps see the
    // values although the table is built while they are still empty.
    QString noteId, folderId;
    std::unique_ptr<NoteVersionsModel> versions;
    // Writing and checking are separate functions because the loop has to wait for the loads
    // between them.
    struct Step {
        const char* write;
        std::function<void()> run;
        std::function<void()> check;
    };
    const std::vector<Step> steps = {
        {"create",
         [&] {
             noteId = runTask(repository.createNote(home, std::nullopt, "Milk run", NoteStyle::outline,
                                                    {NoteBlock{{}, NoteBlockType::paragraph, "buy milk"}}));
             versions = std::make_unique<NoteVersionsModel>(store, noteId);
             // Growing the vector here is fine because steps run outside the loops that walk over
             // it; the wait that follows already includes this list.
             lists.push_back(versions.get());
         },
         [&] {
             EXPECT_EQ(rowTexts(all), QStringList{"Milk run"});
             EXPECT_EQ(rowTexts(homeNotes), QStringList{"Milk run"});
             EXPECT_EQ(rowTexts(search), QStringList{"Milk run"});
             // The trailing text is the notebook's note count, so creating a note has to refresh
             // the notebook list as well as the note lists.
             EXPECT_EQ(rowTexts(notebooks, true), (QStringList{"Home|1", "Work|0"}));
         }},
        {"edit",
         [&] {
             NoteUpdate update;
             update.title = "Milk and eggs";
             runTask(repository.updateNote(noteId, update));
         },
         [&] {
             EXPECT_EQ(rowTexts(all), QStringList{"Milk and eggs"});
             // The new title still contains the searched word, so the hit stays and only its text
             // changes.
             EXPECT_EQ(rowTexts(search), QStringList{"Milk and eggs"});
         }},
        {"move", [&] { runTask(repository.moveNote(noteId, work, std::nullopt)); },
         [&] {
             EXPECT_TRUE(rowTexts(homeNotes).isEmpty());
             EXPECT_EQ(rowTexts(workNotes), QStringList{"Milk and eggs"});
             // A move changes two counts at once: Home falls from 1 to 0 and Work rises from 0 to
             // 1.
             EXPECT_EQ(rowTexts(notebooks, true), (QStringList{"Home|0", "Work|1"}));
         }},
        {"keep a version", [&] { runTask(versionRepository.snapshotNote(noteId)); },
         [&] { EXPECT_EQ(rowTexts(*versions), QStringList{"Milk and eggs"}); }},
        {"add a folder", [&] { folderId = runTask(notebookRepository.createFolder(home, "Errands")); },
         [&] { EXPECT_EQ(rowTexts(homeFolders), QStringList{"Errands"}); }},
        {"trash the note", [&] { runTask(trashRepository.trashNote(noteId)); },
         [&] {
             EXPECT_TRUE(rowTexts(all).isEmpty());
             EXPECT_TRUE(rowTexts(search).isEmpty());
             EXPECT_EQ(rowTexts(trashedNotes), QStringList{"Milk and eggs"});
         }},
        {"trash the folder", [&] { runTask(trashRepository.trashFolder(folderId)); },
         [&] {
             EXPECT_TRUE(rowTexts(homeFolders).isEmpty());
             EXPECT_EQ(rowTexts(trashedFolders, true), QStringList{"Errands|0"});
         }},
        {"trash a notebook", [&] { runTask(trashRepository.trashNotebook(work)); },
         [&] {
             EXPECT_EQ(rowTexts(notebooks), QStringList{"Home"});
             EXPECT_EQ(rowTexts(trashedNotebooks), QStringList{"Work"});
         }},
    };
    // The first loads must be over before the first write; otherwise they could pick up the new
    // note themselves and hide a missing refresh.
    for (StoreListModel* list : lists) waitForLoads(*list);
    for (const Step& step : steps) {
        SCOPED_TRACE(step.write);
        step.run();
        for (StoreListModel* list : lists) waitForLoads(*list);
        step.check();
    }
}

// Rows that arrive by merge pass no repository of this store, so the open list has to learn of
// them from the database's own change feed.
TEST_F(StoreListModelTest, AChangesetMergedFromAnotherReplicaChangesTheOpenList) {
    const QString notebook = runTask(notebookRepository.createNotebook("Shared"));
    NoteListModel open(store, NoteListModel::allNotes);
    waitForLoads(open);
    ASSERT_TRUE(rowTexts(open).isEmpty());

    // The other replica learns the notebook, writes a note into it and sends what it wrote, in
    // the form sync exchanges.
    auto other = openStore(folder.file("other.db"));
    auto ours = sent(*store, std::nullopt);
    // The other replica needs the notebook before it can put a note into it, so the first exchange
    // goes this way.
    other->db->runBlocking([&](SqlCrdt& crdt) { crdt.merge(ours); });
    runTask(other->repositories.notes->createNote(notebook, std::nullopt, "From the laptop",
                                                  NoteStyle::outline, {}));
    // Restricted to the other replica's node id, so the notebook it received from here is not sent
    // back.
    auto theirs = sent(*other, other->db->runBlocking([](SqlCrdt& crdt) { return crdt.nodeId(); }));

    QSignalSpy reset(&open, &QAbstractItemModel::modelReset);
    QSignalSpy inserted(&open, &QAbstractItemModel::rowsInserted);
    runTask(store->db->run([theirs](SqlCrdt& crdt) mutable { crdt.merge(theirs); }));
    waitForLoads(open);
    EXPECT_EQ(rowTexts(open), QStringList{"From the laptop"});
    // One insertion and no reset: the row is added in place, which is what lets a view keep its
    // selection and scroll position.
    EXPECT_EQ(inserted.count(), 1);
    EXPECT_EQ(reset.count(), 0);
}

// Two kinds of reload are told apart here: an edit that leaves the order alone may only report
// changed data, while a new order must be reported as a layout change that moves persistent
// indexes with their keys.
TEST_F(StoreListModelTest, AReloadOfTheSameRowsAnnouncesOnlyChangesAndANewOrderKeepsIndexesOnTheirKeys) {
    const QString notebook = runTask(notebookRepository.createNotebook("Notes"));
    addNotes(*store, notebook, 3);
    NoteListModel list(store, notebook);
    waitForLoads(list);
    ASSERT_EQ(rowTexts(list), (QStringList{"n2", "n1", "n0"}));
    QSignalSpy changed(&list, &QAbstractItemModel::dataChanged);
    QSignalSpy relaid(&list, &QAbstractItemModel::layoutChanged);
    QSignalSpy reset(&list, &QAbstractItemModel::modelReset);

    NoteUpdate update;
    update.title = "renamed";
    runTask(repository.updateNote("n1", update));
    waitForLoads(list);
    ASSERT_EQ(changed.size(), 1);
    // The first two arguments of dataChanged are the corners of the changed range. Both being row
    // 1 means that n1 alone was reported, not its neighbours.
    EXPECT_EQ(changed[0][0].value<QModelIndex>().row(), 1);
    EXPECT_EQ(changed[0][1].value<QModelIndex>().row(), 1);
    EXPECT_TRUE(relaid.isEmpty());

    // Follows n2 from row 0 to row 1: by title the order is n0, n2, renamed, so n0 moves ahead of
    // it.
    const QPersistentModelIndex kept(list.index(0));  // n2
    list.setSortOrder({NoteSort::title, true});
    waitForLoads(list);
    EXPECT_EQ(rowTexts(list), (QStringList{"n0", "n2", "renamed"}));
    EXPECT_EQ(relaid.size(), 1);
    EXPECT_TRUE(reset.isEmpty());
    EXPECT_EQ(kept.row(), 1);
    EXPECT_EQ(kept.data(KeyRole).toString(), "n2");
}

// Announcements during a load are folded together. The result must be two loads: with one, changes
// made after the read would be missed, and with four, each announcement would have cost a read of
// its own.
TEST_F(StoreListModelTest, ChangesAnnouncedDuringALoadStartExactlyOneMoreLoad) {
    const QString notebook = runTask(notebookRepository.createNotebook("Notes"));
    // Delivers the announcement of the new notebook now, so it cannot count as a change during the
    // load below.
    processEvents();
    // Holds the database thread so the list's first load waits behind it.
    auto busy = store->db->worker().run([] { QThread::msleep(150); });
    NoteListModel list(store, notebook);
    // The first load is still stuck behind the sleeping job, so the spy is in place in time to
    // count it.
    QSignalSpy loaded(&list, &StoreListModel::loaded);
    for (int i = 0; i < 3; ++i) Q_EMIT store->changes->changed({"notes"});
    ASSERT_TRUE(list.isLoading());
    waitForLoads(list);
    EXPECT_EQ(loaded.count(), 2);
    runTask(std::move(busy));
}

// A view has to stay where the user left it at a size where rows outside the viewport far
// outnumber those in it. Both the selected note and the note at the top edge are tracked by key
// across five kinds of reload.
TEST_F(StoreListModelTest, TwentyThousandNotesInAListViewKeepTheSelectionAndTheTopRowAcrossReloads) {
    const QString notebook = runTask(notebookRepository.createNotebook("Notes"));
    addNotes(*store, notebook, 20'000);
    // Newest first (n19999 at the top), every note in one page.
    NoteListModel list(store, notebook, {}, nullptr, 25'000);
    QAbstractItemModelTester tester(&list, QAbstractItemModelTester::FailureReportingMode::Fatal);
    VellisListView view;
    view.resize(400, 600);
    view.setModel(&list);
    view.show();
    waitForLoads(list);
    ASSERT_EQ(list.rowCount(), 20'000);

    // Newest first, n10000 sits at row 9999, with thousands of rows on either side, so changes
    // above and below it can both be tried.
    const QModelIndex chosen = list.index(list.rowOfKey("n10000"));
    view.setCurrentIndex(chosen);
    view.scrollTo(chosen, QAbstractItemView::PositionAtCenter);
    // The key of the row under the viewport's top edge, whatever its row number is at that moment.
    const auto topKey = [&] { return view.indexAt(QPoint(10, 0)).data(KeyRole).toString(); };
    const auto selectedKeys = [&] {
        QStringList keys;
        for (const QModelIndex& index : view.selectionModel()->selectedIndexes())
            keys << index.data(KeyRole).toString();
        return keys;
    };
    const QString top = topKey();
    // Without these two checks the comparison in the loop could pass for the wrong reason: an
    // empty key would equal another empty key, and a view still at the very top would prove
    // nothing about keeping its place.
    ASSERT_FALSE(top.isEmpty());
    ASSERT_NE(top, "n19999");

    // Goes round the repository and marks the notes in one job on the database thread, so the list
    // sees many separate gaps in a single reload.
    const auto trashDirect = [&](QStringList ids) {
        store->db->runBlocking([&](SqlCrdt& crdt) {
            for (const QString& id : ids) crdt.execute("UPDATE notes SET deleted_at = 1 WHERE id = ?1", {id});
        });
    };
    // Picks n500, n597 and so on up to n4283. All are older than n10000, so they lie below the
    // selection, and none is a note used by another step.
    QStringList scattered;
    for (int i = 0; i < 40; ++i) scattered << QString("n%1").arg(500 + i * 97);
    struct Reload {
        const char* change;
        std::function<void()> run;
    };
    // The steps build on each other. The first three act above the selection, where row numbers
    // shift or data changes; the last rearranges the rows, so the top row has to be found again by
    // key.
    const std::vector<Reload> reloads = {
        {"a new note at the head",
         [&] { runTask(repository.createNote(notebook, std::nullopt, "Fresh", NoteStyle::outline, {})); }},
        {"a note above edited",
         [&] {
             NoteUpdate update;
             update.title = "Renamed";
             runTask(repository.updateNote("n15000", update));
         }},
        {"a note above trashed", [&] { runTask(trashRepository.trashNote("n12000")); }},
        {"forty notes gone at once", [&] { trashDirect(scattered); }},
        {"another order", [&] { list.setSortOrder({NoteSort::title, true}); }},
    };
    for (const Reload& reload : reloads) {
        SCOPED_TRACE(reload.change);
        reload.run();
        waitForLoads(list);
        EXPECT_EQ(selectedKeys(), QStringList{"n10000"});
        EXPECT_EQ(view.currentIndex().data(KeyRole).toString(), "n10000");
        EXPECT_EQ(topKey(), top);
    }
    // One note created, one trashed and forty marked as deleted leave 19960.
    EXPECT_EQ(list.rowCount(), 20'000 + 1 - 1 - 40);
    EXPECT_EQ(list.at(list.rowOfKey("n15000")).title, "Renamed");
}

// A failed load must still end, leaving the list idle with its old rows and a readable error
// instead of an empty list.
TEST_F(StoreListModelTest, AFailedReloadKeepsTheRowsAndSaysWhy) {
    const QString notebook = runTask(notebookRepository.createNotebook("Notes"));
    addNotes(*store, notebook, 3);
    NoteListModel list(store, notebook);
    waitForLoads(list);
    ASSERT_EQ(list.rowCount(), 3);
    EXPECT_FALSE(list.error());

    // With the database closed the next read cannot succeed. No write can announce anything now
    // either, so the signal is emitted by hand to start the reload.
    runTask(store->db->close());
    Q_EMIT store->changes->changed({"notes"});
    waitForLoads(list);
    ASSERT_TRUE(list.error());
    EXPECT_EQ(list.error()->typeName, "DatabaseOpenError");
    EXPECT_EQ(rowTexts(list), (QStringList{"n2", "n1", "n0"}));
}
