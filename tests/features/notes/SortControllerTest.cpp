#include "PreferencesFileTest.h"
#include "features/notes/providers/SortController.h"

#include <QSettings>

#include <gtest/gtest.h>

using namespace vellis;

namespace {

constexpr int readDelayMs = 50;

class SortControllerTest : public vellis::testing::PreferencesFileTest {
protected:
    SortControllerTest() { store->setFaults({.readDelayMs = readDelayMs, .writeDelayMs = 5}); }

    void loadAll() { clock.advance(readDelayMs * 3); }

    std::shared_ptr<PreferencesStore> store = std::make_shared<PreferencesStore>(clock, file);
};

}  // namespace

TEST_F(SortControllerTest, LoadsTheStoredPairWithDefaultsForWhatIsMissingOrUnknown) {
    const struct {
        SortKeys keys;
        std::optional<QVariant> sort;
        std::optional<QVariant> ascending;
        NoteSortOrder expected;
    } cases[] = {
        {noteSortKeys, std::nullopt, std::nullopt, {NoteSort::dateCreated, false}},
        {noteSortKeys, std::nullopt, true, {NoteSort::dateCreated, true}},
        {noteSortKeys, QString("title"), std::nullopt, {NoteSort::title, true}},
        {noteSortKeys, QString("dateModified"), true, {NoteSort::dateModified, true}},
        {noteSortKeys, QString("Title"), std::nullopt, {NoteSort::dateCreated, false}},
        {notebookSortKeys, std::nullopt, std::nullopt, {NoteSort::manual, true}},
        {notebookSortKeys, QString("newest"), std::nullopt, {NoteSort::manual, true}},
        {notebookSortKeys, QString("dateCreated"), std::nullopt, {NoteSort::dateCreated, false}},
    };
    for (const auto& c : cases) {
        QSettings(file, QSettings::IniFormat).clear();
        if (c.sort) storeRaw(c.keys.sortKey, *c.sort);
        if (c.ascending) storeRaw(c.keys.ascendingKey, *c.ascending);
        SortController controller(store, c.keys);
        EXPECT_EQ(controller.state(),
                  (NoteSortOrder{c.keys.defaultSort, noteSortDefaultAscending(c.keys.defaultSort)}));
        loadAll();
        EXPECT_EQ(controller.state(), c.expected)
            << c.keys.sortKey << " " << c.sort.value_or("-").toString().toStdString();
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
        loadAll();
        controller.set(c.from.sort, c.from.ascending);
        controller.select(c.selected);
        EXPECT_EQ(controller.state(), c.expected);
        clock.advance(20);
        EXPECT_EQ(storedRaw("notes_sort").toString(), noteSortName(c.expected.sort));
        EXPECT_EQ(storedRaw("notes_sort_asc").toBool(), c.expected.ascending);
    }
}

// The late-load race of both sorts: a choice made while the store is still being read stays.
TEST_F(SortControllerTest, AChoiceMadeBeforeTheLoadFinishesWinsOverTheStoredPair) {
    storeRaw("notes_sort", "title");
    storeRaw("notebooks_sort", "dateModified");
    NoteSortController notes(store);
    NotebookSortController notebooks(store);
    clock.advance(readDelayMs / 2);
    notes.select(NoteSort::dateModified);
    notebooks.set(NoteSort::manual, true);
    loadAll();
    EXPECT_TRUE(notes.hasLoaded());
    EXPECT_EQ(notes.state(), (NoteSortOrder{NoteSort::dateModified, false}));
    EXPECT_EQ(notebooks.state(), (NoteSortOrder{NoteSort::manual, true}));
    EXPECT_EQ(storedRaw("notes_sort").toString(), "dateModified");
    EXPECT_EQ(storedRaw("notebooks_sort").toString(), "manual");
}

TEST_F(SortControllerTest, AFailedWriteKeepsTheChoiceInMemory) {
    store->setFaults({.failReads = true, .failWrites = true});
    NoteSortController notes(store);
    notes.select(NoteSort::title);
    vellis::testing::processEvents();
    EXPECT_EQ(notes.state(), (NoteSortOrder{NoteSort::title, true}));
}
