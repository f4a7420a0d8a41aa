/*
 * Drives the notebook screen as a user would and checks the rows it shows and the state it leaves
 * in the shared providers. Each test writes notes and folders, opens a screen on a level and waits
 * for its rows, since reads finish later through the event loop. Sort order, manual edit, note
 * order, compose target and last notebook live in the container rather than in the screen, so
 * several screens in one test see the same values. The manual edit tests follow an edit from its
 * start through a drop to the positions written at the end.
 */
#include "base/framework/InterfacePreferenceProviders.h"
#include "features/notes/add/AddDock.h"
#include "features/notes/add/AddSheet.h"
#include "features/notes/manual/ManualEditBar.h"
#include "features/notes/notebook/NotebookScreen.h"
#include "features/notes/providers/SortProviders.h"
#include "features/shell/SelectionState.h"

#include "../NotesUiFixture.h"

namespace vellis::testing {
namespace {

class NotebookScreenTest : public NotesUiFixture {
protected:
    // Waits for the first rows, and an empty level passes too because its hint is a row. More rows
    // may still follow, so tests that need a certain number wait again. The window is the parent
    // and owns the screen.
    NotebookScreen* open(const QString& id, std::optional<QString> folder = std::nullopt) {
        auto* screen = new NotebookScreen(container, id, std::move(folder), &window);
        screen->resize(400, 900);
        screen->show();
        EXPECT_TRUE(waitUntil([&] { return !screen->shownRows().isEmpty(); }));
        return screen;
    }
    QStringList keys(NotebookScreen* screen) {
        QStringList out;
        for (const LevelRow& row : screen->shownRows()) out << row.key();
        return out;
    }
    // The one controller that all screens of a test share, so an edit begun on one screen is
    // visible through another.
    std::shared_ptr<ManualEditController> edit() { return container.read(noteManualEditProvider); }
};

TEST_F(NotebookScreenTest, ALevelListsItsFoldersWithSubtreeCountsThenItsNotesPinnedFirst) {
    const QString nb = notebook();
    const QString outer = runTask(notebookRepository().createFolder(nb, "Outer"));
    const QString inner = runTask(notebookRepository().createFolder(nb, "Inner", outer));
    const QString plain = createNote("Plain");
    const QString pinned = createNote("Pinned");
    runTask(repository().setPinned(pinned, true));
    runTask(repository().createNote(nb, outer, "In outer", NoteStyle::outline, {}));
    const QString deep = runTask(repository().createNote(nb, inner, "Deep", NoteStyle::outline, {}));
    container.read(noteSortProvider)->set(NoteSort::title, true);

    NotebookScreen* top = open(nb);
    // Three rows: the outer folder and the two notes directly in the notebook. The inner folder
    // and the notes further down must not appear here.
    ASSERT_TRUE(waitUntil([&] { return keys(top).size() == 3; }));
    EXPECT_EQ(keys(top), (QStringList{"folder:" + outer, "note:" + pinned, "note:" + plain}));
    // "In outer" lies directly in the folder and "Deep" one folder further down, so the count
    // covers both.
    EXPECT_EQ(top->shownRows()[0].count, 2);
    // The title comes from its own read, which may finish after the rows.
    EXPECT_TRUE(waitUntil([&] { return top->title() == "Notes"; }));

    NotebookScreen* folder = open(nb, outer);
    ASSERT_TRUE(waitUntil([&] { return folder->title() == "Outer"; }));
    EXPECT_EQ(folder->searchHint(), "Search in Outer");
    EXPECT_EQ(keys(folder).first(), "folder:" + inner);
    EXPECT_FALSE(keys(folder).contains("note:" + deep));

    NotebookScreen* all = open("all");
    // All four notes, wherever they lie, and no folder rows.
    ASSERT_TRUE(waitUntil([&] { return keys(all).size() == 4; }));
    EXPECT_TRUE(keys(all).contains("note:" + deep));
    EXPECT_EQ(all->menuButton(), nullptr);
}

// Neither case is treated as an error: the screen opens, shows its hint, and the missing folder
// gets the general title.
TEST_F(NotebookScreenTest, AnUnknownNotebookOrAGoneFolderShowsTheEmptyHint) {
    NotebookScreen* unknown = open("no-such-notebook");
    EXPECT_EQ(keys(unknown), QStringList{"hint"});
    NotebookScreen* gone = open(notebook(), QString("gone"));
    EXPECT_EQ(keys(gone), QStringList{"hint"});
    EXPECT_EQ(gone->title(), "Folder");
}

// Opening a note also publishes the order for stepping from note to note. "Below" sits in a
// subfolder, so it must be left out.
TEST_F(NotebookScreenTest, OpeningANoteHandsOverTheLevelsOwnNotesAsTheOrder) {
    const QString nb = notebook();
    const QString sub = runTask(notebookRepository().createFolder(nb, "Sub"));
    const QString first = createNote("First");
    const QString second = createNote("Second");
    runTask(repository().createNote(nb, sub, "Below", NoteStyle::outline, {}));
    container.read(noteSortProvider)->set(NoteSort::title, true);
    NotebookScreen* screen = open(nb);
    ASSERT_TRUE(waitUntil([&] { return screen->shownRows().size() == 3; }));
    screen->openRow(2);  // the spacer, the folder, then "First"
    ASSERT_TRUE(waitUntil([&] { return selected() == first; }));
    EXPECT_EQ(container.read(noteNavOrderProvider)->state(), (QStringList{first, second}));
}

// Manual positions can't be edited across all notebooks. Choosing manual again therefore turns
// ascending into descending, and a direct request to begin an edit has no effect either.
TEST_F(NotebookScreenTest, ManualOrderInAllNotesOnlyFlipsTheDirection) {
    container.read(noteSortProvider)->set(NoteSort::manual, true);
    createNote("One");
    NotebookScreen* all = open("all");
    all->pickSort(NoteSort::manual);
    EXPECT_FALSE(edit()->state().active);
    EXPECT_EQ(container.read(noteSortProvider)->state(), (NoteSortOrder{NoteSort::manual, false}));
    all->beginNoteEdit();
    EXPECT_FALSE(edit()->state().active);
}

TEST_F(NotebookScreenTest, DoneWithoutMovesWritesPositionsInTheShownOrderAndSetsManual) {
    const QString a = createNote("A");
    const QString b = createNote("B");
    const QString c = createNote("C");
    container.read(noteSortProvider)->set(NoteSort::title, false);
    NotebookScreen* screen = open(notebook());
    // Choosing manual has two meanings: coming from another order it just switches, and when
    // manual is already set it starts the edit.
    screen->pickSort(NoteSort::manual);  // switches to manual only
    EXPECT_FALSE(edit()->state().active);
    // The rows have to be back before the edit can start from them.
    ASSERT_TRUE(waitUntil([&] { return screen->shownRows().size() == 3; }));
    screen->pickSort(NoteSort::manual);  // now begins
    ASSERT_TRUE(edit()->state().active);
    EXPECT_TRUE(screen->isManualMode());
    EXPECT_NE(qobject_cast<ManualEditBar*>(screen->bottomBar()), nullptr);
    const QStringList ids = edit()->state().ids;
    // The edit starts from the stored order, not from the descending titles that were shown at
    // first.
    EXPECT_EQ(ids, (QStringList{a, b, c}));
    // Takes the third note and puts it first, so a, b, c becomes c, a, b. Nothing is written until
    // the edit is confirmed.
    screen->dropNote(2, 0);
    EXPECT_EQ(edit()->state().ids, (QStringList{c, a, b}));
    screen->confirmNoteEdit();
    ASSERT_TRUE(waitUntil([&] { return !edit()->state().active; }));
    // Confirming numbers the notes afresh in steps of 1000, following the edited order.
    EXPECT_EQ(note(c).position, 1000);
    EXPECT_EQ(note(a).position, 2000);
    EXPECT_EQ(note(b).position, 3000);
    EXPECT_EQ(container.read(noteSortProvider)->state(), (NoteSortOrder{NoteSort::manual, true}));
    // The rows come from a new read after the write, so the new first note may take a moment to
    // show.
    ASSERT_TRUE(
        waitUntil([&] { return screen->shownRows().size() == 3 && screen->shownRows()[0].note.id == c; }));
    EXPECT_EQ(qobject_cast<ManualEditBar*>(screen->bottomBar()), nullptr);
}

// The edit's ids and the visible rows can drift apart. A drop counts in visible rows, and the ids
// must be rearranged without losing the hidden note.
TEST_F(NotebookScreenTest, ANoteGoneDuringTheEditIsSkippedButStillPositioned) {
    const QString a = createNote("A");
    const QString gone = createNote("Gone");
    const QString b = createNote("B");
    const QString c = createNote("C");
    NotebookScreen* screen = open(notebook());
    ASSERT_TRUE(waitUntil([&] { return screen->shownRows().size() == 4; }));
    // Begun directly on the controller with a known order; the level's key ties the edit to this
    // screen.
    edit()->begin({a, gone, b, c}, screen->level().key());
    const QString other = runTask(notebookRepository().createNotebook("Elsewhere"));
    runTask(repository().moveNote(gone, other, std::nullopt));
    ASSERT_TRUE(waitUntil([&] { return screen->shownRows().size() == 3; }));
    // Visible are a, b and c, so row 2 is c, although it is fourth among the ids. It goes before
    // a, and the hidden note keeps its place between a and b.
    screen->dropNote(2, 0);
    EXPECT_EQ(edit()->state().ids, (QStringList{c, a, gone, b}));
    screen->confirmNoteEdit();
    ASSERT_TRUE(waitUntil([&] { return !edit()->state().active; }));
    EXPECT_EQ(note(c).position, 1000);
    // Third in the edited order, hence 3000, even though the note now belongs to another notebook.
    EXPECT_EQ(note(gone).position, 3000);
}

TEST_F(NotebookScreenTest, TheEditBelongsToItsLevelAndOutlivesTheScreen) {
    createNote("A");
    const QString nb = notebook();
    NotebookScreen* first = open(nb);
    first->beginNoteEdit();
    // Destroys the screen while the edit is running; the state has to survive in the container.
    delete first;
    NotebookScreen* again = open(nb);
    EXPECT_TRUE(again->isManualMode());
    // Same notebook, but a folder level has a different key, so the running edit doesn't show
    // here.
    NotebookScreen* folder = open(nb, QString("f"));
    EXPECT_FALSE(folder->isManualMode());
    again->cancelNoteEdit();
    EXPECT_FALSE(edit()->state().active);
}

// The dock hands the level's notebook and folder to the add sheet: Write in the wide layout
// composes there.
TEST_F(NotebookScreenTest, TheDockAddsToTheLevelShown) {
    const QString nb = notebook();
    const QString folder = runTask(notebookRepository().createFolder(nb, "Inbox"));
    NotebookScreen* screen = open(nb, folder);
    auto* dock = qobject_cast<AddDock*>(screen->bottomBar());
    ASSERT_NE(dock, nullptr);
    dock->button()->click();
    AddSheetBody* sheet = nullptr;
    // The sheet appears only after events have run, so the condition searches the window again
    // each time and keeps the pointer once found.
    ASSERT_TRUE(waitUntil([&] { return (sheet = window.findChild<AddSheetBody*>()) != nullptr; }));
    // Stands in for the user's choice by sending the sheet's signal directly.
    emit sheet->chosen(AddChoice::write);
    ASSERT_TRUE(waitUntil([&] { return container.read(composeTargetProvider)->state().has_value(); }));
    EXPECT_EQ(container.read(composeTargetProvider)->state(), (ComposeTarget{folder, nb}));
}

TEST_F(NotebookScreenTest, EveryLevelRecordsItsNotebookAfterItsFirstFrame) {
    const auto launch = container.read(launchPreferencesProvider);
    open("all");
    ASSERT_TRUE(waitUntil([&] { return launch->state().lastNotebookId == QString("all"); }));
    // Inside a folder it is still the notebook's id that gets recorded, not the folder's.
    open(notebook(), QString("some-folder"));
    ASSERT_TRUE(waitUntil([&] { return launch->state().lastNotebookId == notebook(); }));
}

}  // namespace
}  // namespace vellis::testing
