/*
 * Checks a list that lays several models end to end: how its rows map back to a section and a
 * source row, and how it hands loading state and requests for more on to its sections. The fixture
 * supplies two folders from a plain model and twelve notes that arrive in pages through a proxy.
 * Pages arrive asynchronously, so each fetch is followed by a wait before rows are counted.
 */
#include "features/notes/manual/ManualOrderProxy.h"
#include "features/notes/models/ModelStoreFixture.h"
#include "features/notes/models/NoteListModel.h"
#include "features/notes/shelf/SectionedListModel.h"
#include "features/notes/shelf/ShelfRoles.h"

#include <QStandardItemModel>

using namespace vellis;
using namespace vellis::testing;

namespace {

// A level as a screen shows it: its folders (a plain model here), then its notes read five at a
// time from a real store, behind the manual-order proxy.
class SectionedListModelTest : public ::testing::Test {
protected:
    SectionedListModelTest() {
        notebook = runTask(store->repositories.notebooks->createNotebook("Notes"));
        addNotes(*store, notebook, 12);
        for (const char* name : {"Errands", "Trips"}) {
            auto* item = new QStandardItem(name);
            item->setData(QString(name), KeyRole);
            folders.appendRow(item);
        }
        // With a page size of 5 the twelve notes arrive as 5, 5 and 2.
        notes = std::make_unique<NoteListModel>(store, notebook, NoteSortOrder{}, nullptr, 5);
        ordered.setSourceModel(notes.get());
    }

    TempFolder folder;
    // Declared after the folder, so the folder exists when the database is opened and outlives
    // this reference to the store.
    std::shared_ptr<OpenNoteStore> store = openStore(folder.file("vellis.db"));
    QString notebook;
    QStandardItemModel folders;
    std::unique_ptr<NoteListModel> notes;
    // Declared after notes, its source model, and therefore destroyed before it.
    ManualOrderProxy ordered;
};

}  // namespace

TEST_F(SectionedListModelTest, RowsTellTheirSectionAndMoreIsReadFromThePagedSection) {
    SectionedListModel list;
    QSignalSpy loadingChanged(&list, &SectionedListModel::loadingChanged);
    list.addSection(&folders);
    list.addSection(&ordered);
    // The folders have nothing to load; the pending first page of notes alone keeps the whole list
    // loading.
    EXPECT_TRUE(list.isLoading());
    EXPECT_FALSE(list.hasFirstLoads());

    waitForLoads(*notes);
    EXPECT_FALSE(list.isLoading());
    EXPECT_TRUE(list.hasFirstLoads());
    ASSERT_FALSE(loadingChanged.isEmpty());
    EXPECT_EQ(loadingChanged.last()[0], false);
    ASSERT_EQ(list.rowCount(), 2 + 5);
    EXPECT_EQ(rowTexts(list), (QStringList{"Errands", "Trips", "n11", "n10", "n9", "n8", "n7"}));
    const QModelIndex trips = list.index(1, 0);
    // Row 3 less the two folders is source row 1 of section 1, the second note; rowOf(1, 1) goes
    // the same way back.
    const QModelIndex n10 = list.index(3, 0);
    EXPECT_EQ(trips.data(SectionRole), 0);
    EXPECT_EQ(n10.data(SectionRole), 1);
    EXPECT_EQ(list.sectionOf(n10), 1);
    EXPECT_EQ(list.sourceRow(n10), 1);
    EXPECT_EQ(list.rowOf(1, 1), 3);
    // The folders have source rows 0 and 1 only. Row 2 gives -1 and does not run on into the first
    // note.
    EXPECT_EQ(list.rowOf(0, 2), -1);

    // A view asks the list; the list asks the section that has more, through its proxy.
    for (const int shown : {10, 12}) {
        ASSERT_TRUE(list.canFetchMore({}));
        list.fetchMore({});
        waitForLoads(*notes);
        EXPECT_EQ(list.rowCount(), 2 + shown);
    }
    // All twelve notes are in, so no section has more to give.
    EXPECT_FALSE(list.canFetchMore({}));
    EXPECT_EQ(list.index(13, 0).data(KeyRole), "n0");
}
