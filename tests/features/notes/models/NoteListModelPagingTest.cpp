/*
 * Checks that a note list read page by page always matches what the repository returns when the
 * same list is read in one go. The fixture writes a large notebook straight into the database, and
 * each test builds a list with a small page size, asks for more rows and compares the keys shown
 * with a prefix of the full read. Loads run on the database thread and arrive through the event
 * loop, so each request or write is followed by waitForLoads before rows are compared. Further
 * tests change the data between or during page reads, or let a model tester or a list view do the
 * asking.
 */
#include "ModelStoreFixture.h"
#include "features/notes/models/NoteListModel.h"
#include "replication/SqlCrdt.h"
#include "ui/widgets/VellisListView.h"

#include <QAbstractItemModelTester>
#include <QScrollBar>
#include <QThread>

#include <functional>
#include <vector>

using namespace vellis;
using namespace vellis::testing;

namespace {

// An exact multiple of the page size, so the last page, the 25th, is full and its length alone
// does not show that the list has ended.
constexpr int kNotes = 2'500;
constexpr int kPage = 100;

QStringList keysOf(const StoreListModel& model) {
    QStringList keys;
    for (int row = 0; row < model.rowCount(); ++row) keys << model.keyAt(row);
    return keys;
}

QStringList idsOf(const QList<Note>& notes) {
    QStringList ids;
    for (const Note& note : notes) ids << note.id;
    return ids;
}

// A notebook of a few thousand notes, three of them pinned far down the list, so the pinned rows
// lead the first page and the rest are spread over many pages.
class NoteListModelPagingTest : public ::testing::Test {
protected:
    // The pins go through the repository after the bulk insert. The closing processEvents delivers
    // the announcements of these writes before a test builds its list, so they don't start extra
    // loads there.
    void SetUp() override {
        notebook = runTask(notebookRepository.createNotebook("Notes"));
        addNotes(*store, notebook, kNotes);
        for (const char* id : {"n3", "n700", "n1500"}) runTask(repository.setPinned(id, true));
        processEvents();
    }

    // The whole list as the repository reads it in one go.
    QStringList wholeList(const QString& id, NoteSortOrder sort = {}) {
        if (id == NoteListModel::allNotes)
            return idsOf(runTask(repository.getAllNotes(sort.ascending, sort.sort)));
        return idsOf(runTask(repository.getNotesInNotebook(id, sort.ascending, sort.sort)));
    }

    // Declaration order matters: the store opens a file inside the folder, and the references
    // below point into the store. Destruction runs in reverse, so the references and the store's
    // pointer go before the folder.
    TempFolder folder;
    std::shared_ptr<OpenNoteStore> store = openStore(folder.file("vellis.db"));
    NoteRepository& repository = *store->repositories.notes;
    NotebookRepository& notebookRepository = *store->repositories.notebooks;
    TrashRepository& trashRepository = *store->repositories.trash;
    VersionRepository& versionRepository = *store->repositories.versions;
    QString notebook;
};

}  // namespace

TEST_F(NoteListModelPagingTest, PagesArriveInTheListsOrderWithNoRowRepeatedOrSkippedUntilTheEnd) {
    struct Case {
        const char* name;
        bool allNotes;
        NoteSortOrder sort;
    };
    // The two cases differ in both source and order, so paging has to hold for a single notebook
    // and for all notes, descending and ascending.
    const std::vector<Case> cases = {
        {"a notebook, newest first", false, {}},
        {"every note by title", true, {NoteSort::title, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString id = c.allNotes ? NoteListModel::allNotes : notebook;
        const QStringList whole = wholeList(id, c.sort);
        ASSERT_EQ(whole.size(), kNotes);
        NoteListModel list(store, id, c.sort, nullptr, kPage);
        waitForLoads(list);
        ASSERT_EQ(keysOf(list), whole.first(kPage));
        QStringList pinnedFirst = keysOf(list).first(3);
        // Sorted as strings, so the check is about which notes lead the list and not about their
        // order among themselves, which differs between the two cases.
        pinnedFirst.sort();
        EXPECT_EQ(pinnedFirst, (QStringList{"n1500", "n3", "n700"}));

        int pages = 1;
        while (list.canFetchMore({})) {
            // Asked again while the page is read, the list still reads one page.
            list.fetchMore({});
            // If this second request were queued as well, the first pass would end with 300 rows
            // where the comparison below expects 200.
            list.fetchMore({});
            ASSERT_TRUE(list.isLoading());
            waitForLoads(list);
            ++pages;
            // The cap at kNotes covers a possible 26th read that finds nothing: 26 * 100 would be
            // 2600, but the list stays at 2500. The bound below allows exactly that one extra
            // read, then stops the loop.
            ASSERT_EQ(keysOf(list), whole.first(std::min(pages * kPage, kNotes))) << "after page " << pages;
            ASSERT_LE(pages, kNotes / kPage + 1) << "the list never reached its end";
        }
        EXPECT_EQ(list.rowCount(), kNotes);
        EXPECT_FALSE(list.canFetchMore({}));
        // Asking past the end must not start a load.
        list.fetchMore({});
        EXPECT_FALSE(list.isLoading());
    }
}

// The model tester asks for more after every change it checks, so the list reads page after page
// to its end under its checks, with a reload in between.
TEST_F(NoteListModelPagingTest, AModelTesterAskingForMoreAfterEveryChangeReadsTheWholeListConsistently) {
    NoteListModel list(store, notebook, {}, nullptr, kPage);
    QAbstractItemModelTester tester(&list, QAbstractItemModelTester::FailureReportingMode::Fatal);
    waitForLoads(list);
    // The test itself never calls fetchMore, so having more than one page proves that the tester's
    // requests were served.
    ASSERT_GT(list.rowCount(), kPage);
    runTask(trashRepository.trashNote("n2000"));
    waitForLoads(list);
    EXPECT_FALSE(list.canFetchMore({}));
    EXPECT_EQ(keysOf(list), wholeList(notebook));
    EXPECT_EQ(list.rowCount(), kNotes - 1);
}

// Reloads must cover as many rows as are shown, not just the first page, and must carry the
// selection by key. Rows 0 to 2 are pinned and row 3 is n2499, so the chosen row 150 is n2352; a
// new note at the head pushes it to row 151 and the trashing of row 20 brings it back.
TEST_F(NoteListModelPagingTest, ChangesWithTwoPagesShownKeepBothPagesAndTheSelection) {
    NoteListModel list(store, notebook, {}, nullptr, kPage);
    VellisListView view;
    view.resize(400, 600);
    view.setModel(&list);
    view.show();
    waitForLoads(list);
    list.fetchMore({});
    waitForLoads(list);
    ASSERT_EQ(list.rowCount(), 2 * kPage);

    // A row of the second page.
    const QString chosen = list.keyAt(kPage + kPage / 2);
    view.setCurrentIndex(list.index(list.rowOfKey(chosen)));
    const auto selectedKeys = [&] {
        QStringList keys;
        for (const QModelIndex& index : view.selectionModel()->selectedIndexes())
            keys << index.data(KeyRole).toString();
        return keys;
    };

    struct Change {
        const char* name;
        std::function<void()> run;
    };
    // The keys are looked up when a change runs, not when this table is built, so each lookup sees
    // the effect of the changes before it. Index 2 * kPage in the last one is the first row beyond
    // those shown; its loss must leave the shown rows as they are.
    const std::vector<Change> changes = {
        {"a note on the second page edited",
         [&] {
             NoteUpdate update;
             update.title = "Renamed";
             runTask(repository.updateNote(list.keyAt(kPage + 10), update));
         }},
        {"a new note at the head",
         [&] { runTask(repository.createNote(notebook, std::nullopt, "Fresh", NoteStyle::outline, {})); }},
        {"a note on the first page trashed", [&] { runTask(trashRepository.trashNote(list.keyAt(20))); }},
        {"the first row of the third page trashed",
         [&] { runTask(trashRepository.trashNote(wholeList(notebook).at(2 * kPage))); }},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.name);
        change.run();
        waitForLoads(list);
        EXPECT_EQ(keysOf(list), wholeList(notebook).first(2 * kPage));
        EXPECT_EQ(selectedKeys(), QStringList{chosen});
        EXPECT_EQ(view.currentIndex().data(KeyRole).toString(), chosen);
        EXPECT_TRUE(list.canFetchMore({}));
    }
    EXPECT_TRUE(rowTexts(list).contains("Renamed"));
}

TEST_F(NoteListModelPagingTest, AChangeAnnouncedWhileAPageIsReadIsReadAfterItOverEveryRowShown) {
    NoteListModel list(store, notebook, {}, nullptr, kPage);
    waitForLoads(list);

    // Holds the database thread so the page waits behind it; the new note lands after the page is
    // read and is announced before the list has the page.
    auto busy = store->db->worker().run([] { QThread::msleep(150); });
    // Three jobs now line up on the database thread: the sleep, this page read and the insert
    // below. The page is therefore read without the new note.
    list.fetchMore({});
    store->db->runBlocking([&](SqlCrdt& crdt) {
        crdt.execute(
            QStringLiteral("INSERT INTO notes (id, notebook_id, title, preview, summary, style, position, "
                           "created_at) VALUES ('fresh', ?1, 'Fresh', '', '', 'outline', 0, ?2)"),
            {notebook, qint64(1'900'000'000'000)});
    });
    // Emitted before the wait below processes events, while the page is still outstanding. The
    // list has to remember the change and read again once the page is in.
    Q_EMIT store->changes->changed({"notes"});
    ASSERT_TRUE(list.isLoading());
    waitForLoads(list);
    runTask(std::move(busy));

    // The new note moves each unpinned row down by one, n2499 from row 3 to row 4, so both pages
    // have to be read again; keeping either old page would repeat or lose a row at the seam.
    EXPECT_EQ(keysOf(list), wholeList(notebook).first(2 * kPage));
    EXPECT_EQ(list.keyAt(3), "fresh");  // the newest note after the three pinned
}

TEST_F(NoteListModelPagingTest, AListViewScrolledToItsEndAsksForTheNextPage) {
    NoteListModel list(store, notebook, {}, nullptr, kPage);
    VellisListView view;
    view.resize(400, 600);
    view.setModel(&list);
    view.show();
    waitForLoads(list);
    // Lets the view finish its layout, so that the scroll bar's maximum below belongs to the full
    // first page.
    processEvents();
    ASSERT_EQ(list.rowCount(), kPage);  // the first page more than fills the view

    view.verticalScrollBar()->setValue(view.verticalScrollBar()->maximum());
    // Checked without processing events first: reaching the maximum has to start the load
    // directly.
    ASSERT_TRUE(list.isLoading());
    waitForLoads(list);
    EXPECT_EQ(keysOf(list), wholeList(notebook).first(2 * kPage));
}
