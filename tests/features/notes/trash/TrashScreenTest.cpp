/*
 * Runs the trash screen against a real note store: items are created and trashed through the
 * repositories, then restored or deleted by clicking rows, menu entries and buttons. Confirmation
 * questions are answered from the fixture's prepared answers and recorded, so a test can check
 * what was asked and when nothing was. Actions run as detached tasks, and the screen follows the
 * store some time later, so tests wait for the tasks first and for the rows separately. Deletions
 * are checked in the database too, where a deleted row stays behind with a mark.
 */
#include "core/data/database/VellisDatabase.h"
#include "features/notes/providers/OpenNoteStore.h"
#include "features/notes/trash/TrashScreen.h"
#include "features/notes/trash/TrashTexts.h"
#include "features/settings/SettingsPages.h"
#include "features/shell/NoteReadingHost.h"
#include "router/ScreenRegistry.h"
#include "ui/widgets/ModalOverlay.h"
#include "ui/widgets/PageStates.h"
#include "ui/widgets/SheetMenuPanel.h"
#include "ui/widgets/note/NoteCard.h"

#include "../NotesUiFixture.h"

#include <QTest>

namespace vellis {
namespace {

using testing::runTask;
using T = NoteBlockType;

class TrashScreenTest : public testing::NotesUiFixture {
public:
    // Holds ids only, so it stays usable after the items themselves have been restored or deleted.
    struct Trashed {
        QString notebook, notebookNote, folder, folderNotes[2], note;
    };
    // A trashed notebook holding one note, a trashed folder holding two, and a note trashed alone.
    Trashed fillTrash() {
        Trashed t;
        // A notebook of its own; the folder and the loose note go into the fixture's notebook,
        // which is not trashed.
        t.notebook = runTask(notebookRepository().createNotebook("Old projects"));
        t.notebookNote = runTask(
            repository().createNote(t.notebook, std::nullopt, "Kiln plans", NoteStyle::outline, {}, {}));
        t.folder = runTask(notebookRepository().createFolder(notebook(), "Walks"));
        for (QString& id : t.folderNotes)
            id = runTask(repository().createNote(notebook(), t.folder, "Walk", NoteStyle::outline, {}, {}));
        t.note = createNote("Loose", {{"", T::paragraph, "a stray thought", 0}});
        // Contents are created before their container is trashed, and go into the trash with it
        // instead of being trashed one by one.
        runTask(trashRepository().trashNotebook(t.notebook));
        runTask(trashRepository().trashFolder(t.folder));
        runTask(trashRepository().trashNote(t.note));
        return t;
    }

    TrashScreen* open(bool inPane = true) {
        // Uses the real clock; the ages expected below read "just now" because a test trashes its
        // items moments before.
        auto* screen = new TrashScreen(container, inPane, SystemClock::instance(), &window);
        screen->setGeometry(window.rect());
        screen->show();
        // Returns once the body is no longer the loading view, so it may be showing rows, the
        // empty text or an error.
        waitUntil([&] { return !qobject_cast<LoadingView*>(screen->body()); });
        return screen;
    }
    QStringList rowTexts(TrashScreen* screen) {
        QStringList texts;
        // Title, preview and date joined by slashes; a text that ends in a slash belongs to a row
        // without a date.
        for (NoteCard* row : screen->rows())
            texts << QStringList{row->content().title, row->content().preview, row->content().dateText}.join(
                "/");
        return texts;
    }
    NoteCard* row(TrashScreen* screen, const QString& id) {
        // A card's object name is the id of its item. Null is returned when the item has no row,
        // which tests use to see that it has gone.
        for (NoteCard* card : screen->rows())
            if (card->objectName() == id) return card;
        return nullptr;
    }
    // Taps the row and chooses an entry of its menu: 0 restore, 1 delete permanently.
    void choose(TrashScreen* screen, const QString& id, int entry) {
        NoteCard* card = row(screen, id);
        // A failed assertion leaves only this helper; the test that called it goes on.
        ASSERT_NE(card, nullptr);
        QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(20, 10));
        SheetMenuPanel* menu = nullptr;
        // The menu is a child of the window and not of the screen, and may take a moment to
        // appear.
        ASSERT_TRUE(waitUntil([&] { return (menu = window.findChild<SheetMenuPanel*>()) != nullptr; }));
        ASSERT_EQ(menu->entries().size(), 2);
        menu->entries()[entry]->click();
        // Waits for the action behind the entry, including its confirmation and the work in the
        // store. The rows may still be the old ones afterwards.
        waitUntil([] { return detachedTasksRunning() == 0; });
    }
    // Asks the store and not the screen, and looks through all three lists because the id may
    // belong to a note, a notebook or a folder.
    bool inTrashLists(const QString& id) {
        for (const Note& n : runTask(trashRepository().getTrash()))
            if (n.id == id) return true;
        for (const Notebook& n : runTask(trashRepository().getTrashedNotebooks()))
            if (n.id == id) return true;
        for (const TrashedFolder& f : runTask(trashRepository().getTrashedFolders()))
            if (f.folder.id == id) return true;
        return false;
    }
    // Gives 1 for a row marked as deleted, 0 for one that is not, and -1 if there is no such row.
    // An item that is merely in the trash still gives 0.
    qint64 tombstoned(const QString& table, const QString& id) {
        const auto store = runTask(container.future(noteStoreProvider));
        return store->db->runBlocking([&](SqlCrdt& crdt) {
            // A table name cannot be bound as a parameter, so it is put into the text, while the
            // id is bound as ?1.
            const auto rows = crdt.query(QString("SELECT is_deleted FROM %1 WHERE id = ?1").arg(table), {id});
            return rows.empty() ? qint64(-1) : rows.front().integer("is_deleted");
        });
    }
};

TEST_F(TrashScreenTest, EmptyTrashShowsItsTextAndNoEmptyButton) {
    TrashScreen* screen = open();
    auto* empty = qobject_cast<EmptyView*>(screen->body());
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->text(), trashtexts::trashIsEmpty);
    // With nothing to delete, the button is hidden.
    EXPECT_FALSE(screen->emptyButton()->isVisible());
}

TEST_F(TrashScreenTest, NotesAloneHaveNoHeadingWithNotebooksAndFoldersEverySectionHasOne) {
    const QString loose = createNote("Loose", {{"", T::paragraph, "a stray thought", 0}});
    runTask(trashRepository().trashNote(loose));
    TrashScreen* screen = open();
    EXPECT_EQ(screen->headings(), QStringList());
    EXPECT_EQ(rowTexts(screen), QStringList{"Loose/a stray thought/just now"});
    EXPECT_TRUE(screen->emptyButton()->isVisible());

    // The same screen stays open while its contents change: it has to follow the store from one
    // note to three items without being opened again.
    runTask(trashRepository().restoreNote(loose));
    fillTrash();
    // Three rows for six trashed things: the notes inside the notebook and the folder have no rows
    // of their own.
    ASSERT_TRUE(waitUntil([&] { return screen->rows().size() == 3; }));
    EXPECT_EQ(screen->headings(), (QStringList{"NOTEBOOKS", "FOLDERS", "NOTES"}));
    // For notebooks and folders the preview is the number of notes inside, and the date stays
    // empty.
    EXPECT_EQ(rowTexts(screen),
              (QStringList{"Old projects/1 note/", "Walks/2 notes/", "Loose/a stray thought/just now"}));
}

TEST_F(TrashScreenTest, RestoresAskNothingAndBringEachItemBackWhole) {
    const Trashed t = fillTrash();
    TrashScreen* screen = open();
    for (const QString& id : {t.notebook, t.folder, t.note}) {
        SCOPED_TRACE(id.toStdString());
        choose(screen, id, 0);
        EXPECT_FALSE(inTrashLists(id));
        // The store is up to date before the screen is, so the row's disappearance needs its own
        // wait.
        EXPECT_TRUE(waitUntil([&] { return row(screen, id) == nullptr; }));
    }
    // No confirmation was asked for and no message shown in any of the three restores.
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_TRUE(toast().isEmpty());
    // The note comes back with its notebook, though only the notebook was restored; the folder's
    // two notes do likewise.
    EXPECT_TRUE(runTask(repository().getNote(t.notebookNote)).has_value());
    for (const QString& id : t.folderNotes) EXPECT_TRUE(runTask(repository().getNote(id)).has_value());
    EXPECT_TRUE(runTask(repository().getNote(t.note)).has_value());
    EXPECT_TRUE(waitUntil([&] { return qobject_cast<EmptyView*>(screen->body()) != nullptr; }));
}

TEST_F(TrashScreenTest, PermanentDeletionsGoOnOnlyAfterAnExplicitConfirm) {
    const Trashed t = fillTrash();
    TrashScreen* screen = open();
    struct Case {
        QString id;
        QString table;
        // Notes that must be marked as deleted together with their container.
        QStringList contents;
        const char* message;
    } cases[] = {
        {t.notebook,
         "notebooks",
         {t.notebookNote},
         "This permanently removes the notebook and all 1 note inside it. This cannot be undone."},
        {t.folder,
         "folders",
         {t.folderNotes[0], t.folderNotes[1]},
         "This permanently removes the folder and every note inside it. This cannot be undone."},
        {t.note, "notes", {}, "This permanently removes the note. This cannot be undone."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        // Cancel, and a dialog closed without an answer, leave everything as it was.
        for (const std::optional<bool> answer : {std::optional<bool>(false), std::optional<bool>()}) {
            // Cleared for each answer, so the single question counted after the loop belongs to
            // the last round.
            asked.clear();
            // False stands for Cancel, and an empty optional for a dialog closed without an
            // answer; both must leave the item in the trash and unmarked.
            answers = {answer};
            choose(screen, c.id, 1);
            EXPECT_TRUE(inTrashLists(c.id));
            EXPECT_EQ(tombstoned(c.table, c.id), 0);
        }
        ASSERT_EQ(asked.size(), 1);
        // A recorded question is title, message and button joined by bars. Only the end is
        // compared, which leaves the title open.
        EXPECT_TRUE(asked.front().endsWith(QString(" | %1 | Delete").arg(c.message)))
            << asked.front().toStdString();

        answers = {true};
        choose(screen, c.id, 1);
        EXPECT_FALSE(inTrashLists(c.id));
        EXPECT_EQ(tombstoned(c.table, c.id), 1);
        // Whatever the container is, its contents are rows of the notes table.
        for (const QString& inside : c.contents) EXPECT_EQ(tombstoned("notes", inside), 1);
        EXPECT_TRUE(waitUntil([&] { return row(screen, c.id) == nullptr; }));
    }
    EXPECT_TRUE(toast().isEmpty());
}

TEST_F(TrashScreenTest, EmptyingShowsTheRingThenLeavesAllThreeListsEmptyAndTheRowsTombstoned) {
    const Trashed t = fillTrash();
    TrashScreen* screen = open();
    // Refused first: the three rows must still be there before the same button is confirmed.
    answers = {false};
    screen->emptyButton()->click();
    waitUntil([] { return detachedTasksRunning() == 0; });
    EXPECT_EQ(screen->rows().size(), 3);
    EXPECT_EQ(asked.last(),
              QStringList({trashtexts::emptyTitle, trashtexts::emptyMessage, "Empty trash"}).join(" | "));

    answers = {true};
    screen->emptyButton()->click();
    // The store works on its own thread: the ring stands in the button's place meanwhile.
    ASSERT_TRUE(screen->isEmptying());
    // Checked right after the click, before events are processed, because the ring is gone once
    // the store has answered.
    EXPECT_TRUE(screen->emptyingRing()->isVisible());
    EXPECT_FALSE(screen->emptyButton()->isVisible());
    ASSERT_TRUE(waitUntil([&] { return !screen->isEmptying(); }));
    EXPECT_FALSE(screen->emptyingRing()->isVisible());

    EXPECT_TRUE(runTask(trashRepository().getTrash()).isEmpty());
    EXPECT_TRUE(runTask(trashRepository().getTrashedNotebooks()).isEmpty());
    EXPECT_TRUE(runTask(trashRepository().getTrashedFolders()).isEmpty());
    // Empty lists do not mean that the rows were removed: they are still in the database, marked
    // as deleted, the contained notes as well.
    EXPECT_EQ(tombstoned("notebooks", t.notebook), 1);
    EXPECT_EQ(tombstoned("folders", t.folder), 1);
    for (const QString& id : {t.notebookNote, t.folderNotes[0], t.folderNotes[1], t.note})
        EXPECT_EQ(tombstoned("notes", id), 1);
    EXPECT_TRUE(waitUntil([&] { return qobject_cast<EmptyView*>(screen->body()) != nullptr; }));
    EXPECT_FALSE(screen->emptyButton()->isVisible());
}

TEST_F(TrashScreenTest, AFailedEmptyingClearsTheRingAndReachesTheUncaughtErrorHandler) {
    static testing::TempFolder logFolder;  // the shared log keeps its first folder for the whole run
    runTask(EventLog::shared().init(logFolder.path()));
    fillTrash();
    TrashScreen* screen = open();
    // Closed after the screen has loaded, so the rows and the button are there, and the next call
    // to the store is the one that fails.
    runTask(container.future(noteStoreProvider))->db->closeNow();
    answers = {true};
    screen->emptyButton()->click();
    ASSERT_TRUE(waitUntil([] { return detachedTasksRunning() == 0; }));
    // The failure must not leave the screen stuck: the ring goes and the button comes back, ready
    // for another try.
    EXPECT_FALSE(screen->isEmptying());
    EXPECT_FALSE(screen->emptyingRing()->isVisible());
    EXPECT_TRUE(screen->emptyButton()->isVisible());
    // What was logged is written out before it is read; otherwise the entry could still be
    // missing.
    runTask(EventLog::shared().flushed());
    const std::optional<QString> log = runTask(EventLog::shared().readForSubmission());
    ASSERT_TRUE(log);
    EXPECT_TRUE(log->contains("error.uncaught")) << log->toStdString();
    EXPECT_TRUE(log->contains("The note database is closed.")) << log->toStdString();
}

TEST_F(TrashScreenTest, AScreenGoneWhileTheDialogWaitsDeletesNothing) {
    const Trashed t = fillTrash();
    auto prompt = std::make_shared<ConfirmPrompt>();
    // Replaces the fixture's immediate answer with a yes that comes after 20 ms, which leaves time
    // to delete the screen while the question is open.
    prompt->ask = [](QWidget*, QString, QString, QString) -> QCoro::Task<std::optional<bool>> {
        co_await testing::suspendFor(20);
        co_return std::optional<bool>(true);
    };
    container.overrideWith(confirmPromptProvider, prompt);
    TrashScreen* screen = open();
    choose(screen, t.note, 1);  // waits for the dialog too
    // Proves first that this prompt does lead to a deletion while the screen lives, so that the
    // rest of the test means something.
    EXPECT_EQ(tombstoned("notes", t.note), 1);

    // A second screen over the remaining folder and notebook; the first one is still open.
    QPointer<TrashScreen> doomed = open();
    doomed->emptyButton()->click();
    // Destroys the screen while its task is suspended in the prompt. The wait that follows lets
    // the task resume with a yes and no screen.
    delete doomed.data();
    waitUntil([] { return detachedTasksRunning() == 0; });
    // The confirmed emptying was dropped, so the folder and the notebook are both still in the
    // trash.
    EXPECT_TRUE(inTrashLists(t.folder));
    EXPECT_TRUE(inTrashLists(t.notebook));
    delete screen;
}

TEST_F(TrashScreenTest, AListThatFailsShowsTheErrorView) {
    // Only the list of notes is replaced; one failing list is enough to turn the whole body into
    // the error view.
    container.overrideWith(
        trashProvider, std::function<QCoro::Task<QList<Note>>(Ref&)>([](Ref&) -> QCoro::Task<QList<Note>> {
            // Suspends before throwing, so the error reaches a screen that is already waiting for
            // the list.
            co_await testing::suspendFor(5);
            throw VellisError("the trash could not be read");
        }));
    TrashScreen* screen = open();
    ASSERT_TRUE(waitUntil([&] { return qobject_cast<ErrorView*>(screen->body()) != nullptr; }));
    EXPECT_TRUE(qobject_cast<ErrorView*>(screen->body())->text().contains("the trash could not be read"));
    // Emptying is not offered while the contents are unknown.
    EXPECT_FALSE(screen->emptyButton()->isVisible());
}

TEST_F(TrashScreenTest, ClosingReturnsToWhereTheTrashWasOpenedFrom) {
    // In the settings pane: back to the page that opened it.
    container.read(settingsPaneProvider)->open(SettingsPane::general);
    container.read(settingsPaneProvider)->push(SettingsPane::trash);
    // The flag passed to open() decides where back leads: true goes back in the settings pane,
    // false goes through the router.
    open(true)->findChild<QAbstractButton*>("back")->click();
    EXPECT_EQ(settingsPanes(), std::vector<SettingsPane>{SettingsPane::general});

    // As a page over another: pops to it.
    router()->push(SearchScreenArgs{});
    router()->push(TrashScreenArgs{});
    open(false)->findChild<QAbstractButton*>("back")->click();
    EXPECT_TRUE(page().screen.is<SearchScreenArgs>());

    // As a page with nothing below: the library.
    router()->go(TrashScreenArgs{});
    // go() has replaced the pages, so there is nothing to pop and back has to choose a page
    // itself.
    ASSERT_FALSE(router()->canPop());
    open(false)->findChild<QAbstractButton*>("back")->click();
    EXPECT_TRUE(page().screen.is<LibraryScreenArgs>());
}

TEST_F(TrashScreenTest, TheSettingsPaneShowsTheTrashAndBackReturnsToThePageBelow) {
    // The host finds its pages through this registry, so they are registered before the pane is
    // opened.
    registerSettingsPages(*container.read(screenRegistryProvider), container);
    NoteReadingHost host(container, &window);
    host.setGeometry(window.rect());
    host.show();
    container.read(settingsPaneProvider)->open(SettingsPane::general);
    container.read(settingsPaneProvider)->push(SettingsPane::trash);
    // The page is built during push(), so it can be fetched without waiting.
    auto* trash = qobject_cast<TrashScreen*>(host.content());
    ASSERT_NE(trash, nullptr);
    EXPECT_TRUE(trash->inPane());
    trash->findChild<QAbstractButton*>("back")->click();
    EXPECT_EQ(settingsPanes(), std::vector<SettingsPane>{SettingsPane::general});
    // Going back also changes what the host shows, not just the list of panes.
    EXPECT_EQ(qobject_cast<TrashScreen*>(host.content()), nullptr);
}

}  // namespace
}  // namespace vellis
