#include "PreferencesFileTest.h"
#include "doubles/FaultyPreferencesStore.h"
#include "features/notes/providers/SortController.h"

#include <QSettings>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace vellis;

namespace {

class SortControllerTest : public vellis::testing::PreferencesFileTest {
protected:
    std::shared_ptr<FaultyPreferencesStore> store = std::make_shared<FaultyPreferencesStore>(file, log);
};

}  // namespace

// The list's first frame is already in the stored order.
TEST_F(SortControllerTest, StartsWithTheStoredPairWithDefaultsForWhatIsMissingOrUnknown) {
    const struct {
        SortRows rows;
        std::optional<QVariant> sort;
        std::optional<QVariant> ascending;
        NoteSortOrder expected;
    } cases[] = {
        {noteSortRows, std::nullopt, std::nullopt, {NoteSort::dateCreated, false}},
        {noteSortRows, std::nullopt, true, {NoteSort::dateCreated, true}},
        {noteSortRows, QString("title"), std::nullopt, {NoteSort::title, true}},
        {noteSortRows, QString("dateModified"), true, {NoteSort::dateModified, true}},
        {noteSortRows, QString("Title"), std::nullopt, {NoteSort::dateCreated, false}},
        {notebookSortRows, std::nullopt, std::nullopt, {NoteSort::manual, true}},
        {notebookSortRows, QString("newest"), std::nullopt, {NoteSort::manual, true}},
        {notebookSortRows, QString("dateCreated"), std::nullopt, {NoteSort::dateCreated, false}},
    };
    for (const auto& c : cases) {
        QSettings(file, QSettings::IniFormat).clear();
        if (c.sort) storeRaw(c.rows.sort.key, *c.sort);
        if (c.ascending) storeRaw(c.rows.ascending.key, *c.ascending);
        SortController controller(store, c.rows);
        QSignalSpy changed(&controller, &StateNotifier::changed);
        EXPECT_EQ(controller.state(), c.expected)
            << c.rows.sort.key << " " << c.sort.value_or("-").toString().toStdString();
        vellis::testing::processEvents();
        EXPECT_EQ(changed.count(), 0);
    }
}

TEST_F(SortControllerTest, SelectFlipsTheCurrentSortOrTakesTheDefaultDirectionOfAnother) {
    const struct {
        NoteSortOrder from;
        NoteSort selected;
        NoteSortOrder expected;
    } cases[] = {
        {{NoteSort::title, true}, NoteSort::title, {NoteSort::title, false}},
        {{NoteSort::title, true}, NoteSort::dateModified, {NoteSort::dateModified, false}},
        {{NoteSort::dateCreated, false}, NoteSort::manual, {NoteSort::manual, true}},
    };
    for (const auto& c : cases) {
        NoteSortController controller(store);
        controller.set(c.from.sort, c.from.ascending);
        controller.select(c.selected);
        EXPECT_EQ(controller.state(), c.expected);
        EXPECT_EQ(storedRaw("notes_sort").toString(), noteSortName(c.expected.sort));
        EXPECT_EQ(storedRaw("notes_sort_asc").toBool(), c.expected.ascending);
    }
}

// Both sorts: a choice is stored before the setter returns, each under its own keys, and the next
// controller (the next launch) starts with it.
TEST_F(SortControllerTest, AChoiceIsStoredAtOnceAndIsWhereTheNextRunStarts) {
    storeRaw("notes_sort", "title");
    storeRaw("notebooks_sort", "dateModified");
    {
        NoteSortController notes(store);
        NotebookSortController notebooks(store);
        notes.select(NoteSort::dateModified);
        notebooks.set(NoteSort::manual, true);
        EXPECT_EQ(notes.state(), (NoteSortOrder{NoteSort::dateModified, false}));
        EXPECT_EQ(notebooks.state(), (NoteSortOrder{NoteSort::manual, true}));
        EXPECT_EQ(storedRaw("notes_sort").toString(), "dateModified");
        EXPECT_EQ(storedRaw("notebooks_sort").toString(), "manual");
    }
    EXPECT_EQ(NoteSortController(store).state(), (NoteSortOrder{NoteSort::dateModified, false}));
    EXPECT_EQ(NotebookSortController(store).state(), (NoteSortOrder{NoteSort::manual, true}));
}

TEST_F(SortControllerTest, StoreFailuresGiveTheDefaultKeepTheChoiceInMemoryAndAreLoggedOnce) {
    storeRaw("notes_sort", "manual");
    store->failReads = true;
    store->failWrites = true;
    NoteSortController notes(store);
    EXPECT_EQ(notes.state(), (NoteSortOrder{NoteSort::dateCreated, false}));
    notes.select(NoteSort::dateModified);
    notes.select(NoteSort::title);
    EXPECT_EQ(notes.state(), (NoteSortOrder{NoteSort::title, true}));
    EXPECT_EQ(storedRaw("notes_sort").toString(), "manual");
    EXPECT_EQ(logged("preferences.failed").size(), 1);
}

// A sort whose name its row does not know could be chosen but would read back as the default.
TEST(SortRowsTest, BothRowsKnowTheNameOfEverySort) {
    for (const NoteSort sort :
         {NoteSort::dateCreated, NoteSort::dateModified, NoteSort::title, NoteSort::manual}) {
        EXPECT_TRUE(noteSortRows.sort.knowsName(noteSortName(sort))) << noteSortName(sort).toStdString();
        EXPECT_TRUE(notebookSortRows.sort.knowsName(noteSortName(sort))) << noteSortName(sort).toStdString();
    }
    EXPECT_EQ(noteSortRows.sort.names.size(), 4u);
}
