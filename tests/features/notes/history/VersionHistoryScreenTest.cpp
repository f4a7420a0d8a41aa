/*
 * Tests the version history screen against real repositories, both embedded in the reading pane
 * and as a routed page. Most tests build a note with two stored versions, open the screen on the
 * fixture's window, click tiles or buttons and then compare the note, its versions and the toast
 * with what is expected. Embedded screens report back through the selected note and pane mode
 * providers, routed ones through the router, so a test sets up the matching state before it opens
 * the screen. Much of the work runs in detached tasks, which is why checks poll or wait for those
 * tasks to end.
 */
#include "features/notes/history/HistoryTexts.h"
#include "features/notes/history/VersionHistoryScreen.h"
#include "features/notes/history/VersionRestoreBar.h"
#include "features/notes/history/VersionTile.h"
#include "features/notes/reading/NoteReadingPane.h"
#include "features/shell/NoteReadingHost.h"
#include "features/shell/ShellScope.h"
#include "ui/widgets/DialogButton.h"
#include "ui/widgets/GrainOverlay.h"
#include "ui/widgets/ModalOverlay.h"
#include "ui/widgets/PageStates.h"
#include "ui/widgets/SideFlyout.h"
#include "ui/widgets/note/NoteDocument.h"

#include "../NotesUiFixture.h"

#include <QTest>

namespace vellis {
namespace {

using testing::runTask;
using T = NoteBlockType;

class VersionHistoryScreenTest : public testing::NotesUiFixture {
public:
    // A note whose history holds two earlier states, "Draft one" (oldest) and "Draft two".
    QString noteWithHistory() {
        // A snapshot stores the note as it stands, so each must come before the rewrite that
        // replaces that state. "Final" is never snapshotted and exists only as the current note,
        // which leaves exactly two versions.
        const QString id = createNote("Draft one", {{"", T::paragraph, "first words", 0}});
        runTask(versionRepository().snapshotNote(id));
        rewrite(id, "Draft two", "second words");
        QTest::qWait(3);  // versions are ordered by their millisecond
        runTask(versionRepository().snapshotNote(id));
        rewrite(id, "Final", "final words");
        return id;
    }
    void rewrite(const QString& id, const QString& title, const QString& text) {
        NoteUpdate update;
        update.title = title;
        update.blocks = QList<NoteBlock>{{"", T::paragraph, text, 0}};
        runTask(repository().updateNote(id, update));
    }
    // Looks a tile up by its preview, because the title is missing on tiles that match the note's
    // own. Gives null if no tile fits.
    VersionTile* tileShowing(VersionHistoryScreen* screen, const QString& preview) {
        for (VersionTile* tile : screen->tiles())
            if (tile->content().preview == preview) return tile;
        return nullptr;
    }
    QList<NoteVersion> versions(const QString& id) {
        return runTask(versionRepository().getNoteVersions(id));
    }

    VersionHistoryScreen* open(const QString& id, bool embedded) {
        auto* screen = new VersionHistoryScreen(container, id, embedded, SystemClock::instance(),
                                                QTimeZone::systemTimeZone(), &window);
        screen->setGeometry(window.rect());
        screen->show();
        // Waits only for the loading view to go. The note itself may still be on its way, so
        // checks on titles keep polling after this.
        waitUntil([&] { return !qobject_cast<LoadingView*>(screen->body()); });
        return screen;
    }
    QStringList shownTitles(VersionHistoryScreen* screen) {
        QStringList titles;
        // A tile without a title becomes "-", which keeps the list in step with the tiles.
        for (VersionTile* tile : screen->tiles()) titles << tile->content().title.value_or("-");
        return titles;
    }
    ModalOverlay* overlay() { return window.findChild<ModalOverlay*>(); }
    SideFlyoutPanel* panel() { return window.findChild<SideFlyoutPanel*>(); }
    DialogButton* dialogButton(const char* name) {
        // Searches every overlay, not just the first one found, so it does not matter which of
        // them holds the button. The null result lets callers poll for a button to appear or to go
        // away.
        for (auto* o : window.findChildren<ModalOverlay*>())
            if (auto* button = o->findChild<DialogButton*>(name)) return button;
        return nullptr;
    }
    // Opens the tile's panel and answers the restore confirmation.
    void tapRestore() {
        // A tile must have been clicked before this. It returns with the confirmation still open,
        // and the test itself then presses confirm or cancel.
        ASSERT_TRUE(waitUntil([&] { return panel() != nullptr; }));
        panel()->findChild<VersionRestoreBar*>()->button()->click();
        ASSERT_TRUE(waitUntil([&] { return dialogButton("dialog-confirm") != nullptr; }));
    }
};

TEST_F(VersionHistoryScreenTest, ANoteWithoutVersionsShowsTheEmptyTextAndNoClear) {
    const QString id = createNote("Fresh", {{"", T::paragraph, "words", 0}});
    VersionHistoryScreen* screen = open(id, true);
    // The cast gives null for any other kind of body, so the assertion must come before the text
    // is read.
    auto* empty = qobject_cast<EmptyView*>(screen->body());
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->text(), historytexts::noVersions);
    EXPECT_FALSE(screen->clearButton()->isVisible());
}

TEST_F(VersionHistoryScreenTest, TilesShowATitleOnlyWhereItDiffersFromTheNotesOwn) {
    const QString id = noteWithHistory();
    // The newest version has the note's current title: no title line there.
    NoteUpdate sameTitle;
    sameTitle.title = "Draft two";
    runTask(repository().updateNote(id, sameTitle));
    VersionHistoryScreen* screen = open(id, true);
    // The versions may arrive before the note: until it has, every title shows.
    EXPECT_TRUE(waitUntil([&] { return shownTitles(screen) == QStringList({"-", "Draft one"}); }))
        << shownTitles(screen).join(", ").toStdString();
    EXPECT_TRUE(screen->clearButton()->isVisible());
    const QList<VersionTile*> tiles = screen->tiles();
    // Tiles run from newest to oldest, so index 0 is the second draft.
    EXPECT_EQ(tiles[0]->content().preview, "second words");
    EXPECT_TRUE(tiles[1]->content().stamp.startsWith("Today, "));

    // While the note is not there (it went to the trash), every version shows its title.
    runTask(trashRepository().trashNote(id));
    // The same screen is still open: the "-" has to turn into "Draft two" without reopening it.
    EXPECT_TRUE(waitUntil([&] { return shownTitles(screen) == QStringList({"Draft two", "Draft one"}); }));
}

TEST_F(VersionHistoryScreenTest, RestoreKeepsThePreRestoreStateAsTheNewestVersionAndReturnsToReading) {
    const QString id = noteWithHistory();
    // Puts the pane in history mode first, so that finding it in read mode at the end shows that
    // the restore switched it.
    container.read(selectedNoteProvider)->set(id);
    container.read(paneModeProvider)->set(PaneMode::versionHistory);
    VersionHistoryScreen* screen = open(id, true);
    const QPointer<VersionHistoryScreen> guard(screen);
    tileShowing(screen, "first words")->click();
    tapRestore();

    // Cancelling the confirmation keeps the panel open and changes nothing.
    dialogButton("dialog-cancel")->click();
    // Once the dialog has gone, one more round of events gives a wrongly closing panel the chance
    // to vanish before the check that it is still there.
    waitUntil([&] { return dialogButton("dialog-cancel") == nullptr; });
    testing::processEvents();
    EXPECT_NE(panel(), nullptr);
    EXPECT_EQ(note(id).title, "Final");

    // The panel shows the version's own body, with tasks not tickable.
    EXPECT_EQ(panel()->findChild<NoteDocument*>()->blocks().front().text, "first words");

    // Goes straight to the bar's button, without a tile click, because the panel stayed open after
    // the cancel.
    panel()->findChild<VersionRestoreBar*>()->button()->click();
    ASSERT_TRUE(waitUntil([&] { return dialogButton("dialog-confirm") != nullptr; }));
    dialogButton("dialog-confirm")->click();
    ASSERT_TRUE(waitUntil([&] { return toast() == historytexts::restored; }));

    const Note restored = note(id);
    EXPECT_EQ(restored.title, "Draft one");
    EXPECT_EQ(restored.blocks.front().text, "first words");
    const QList<NoteVersion> after = versions(id);
    // The two earlier versions plus the state just replaced make three. Restoring "Draft one" does
    // not use up its version, and "Final" goes to the front.
    ASSERT_EQ(after.size(), 3);
    EXPECT_EQ(after.front().title, "Final");
    EXPECT_EQ(after.front().blocks.front().text, "final words");
    EXPECT_EQ(paneMode(), PaneMode::read);
    EXPECT_TRUE(waitUntil([&] { return panel() == nullptr; }));
}

TEST_F(VersionHistoryScreenTest, ARoutedRestorePopsBackToTheNote) {
    const QString id = noteWithHistory();
    // Builds the stack that a routed history sits on, so a single pop lands on the note. The
    // screen under test is created separately by open().
    router()->push(NoteViewScreenArgs{id});
    router()->push(VersionHistoryScreenArgs{id, false});
    VersionHistoryScreen* screen = open(id, false);
    tileShowing(screen, "second words")->click();
    tapRestore();
    dialogButton("dialog-confirm")->click();
    ASSERT_TRUE(waitUntil([&] { return page().screen.is<NoteViewScreenArgs>(); }));
    // Polled as well, since the page change alone does not show that the note has been written.
    EXPECT_TRUE(waitUntil([&] { return note(id).title == "Draft two"; }));
}

TEST_F(VersionHistoryScreenTest, AVersionOfANoteDeletedMeanwhileRestoresNothingAndTheScreenCloses) {
    const QString id = noteWithHistory();
    container.read(selectedNoteProvider)->set(id);
    container.read(paneModeProvider)->set(PaneMode::versionHistory);
    VersionHistoryScreen* screen = open(id, true);
    screen->tiles()[0]->click();
    tapRestore();
    // Trashing and then deleting while the confirmation is open leaves nothing to restore into by
    // the time it is confirmed.
    runTask(trashRepository().trashNote(id));
    runTask(trashRepository().deleteNote(id));
    dialogButton("dialog-confirm")->click();
    ASSERT_TRUE(waitUntil([&] { return paneMode() == PaneMode::read; }));
    // Lets every detached task finish, so that a late toast or a note written back would be caught
    // by the checks below.
    waitUntil([] { return detachedTasksRunning() == 0; });
    EXPECT_NE(toast(), historytexts::restored);
    EXPECT_FALSE(runTask(repository().getNote(id)).has_value());
}

TEST_F(VersionHistoryScreenTest, ClearAsksFirstAndEmptiesTheHistory) {
    const QString id = noteWithHistory();
    VersionHistoryScreen* screen = open(id, true);
    // The fixture takes the reply to the confirmation from this list, so it is set before the
    // click. The question put to the user ends up in `asked` as title, message and button label
    // joined by " | ".
    answers = {false};
    screen->clearButton()->click();
    // A declined clear changes nothing on screen that could be polled, so the end of the tasks is
    // the signal.
    waitUntil([] { return detachedTasksRunning() == 0; });
    EXPECT_EQ(versions(id).size(), 2);
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked.front(),
              QStringList({historytexts::clearTitle, historytexts::clearMessage, "Clear"}).join(" | "));

    answers = {true};
    screen->clearButton()->click();
    EXPECT_TRUE(waitUntil([&] { return qobject_cast<EmptyView*>(screen->body()) != nullptr; }));
    EXPECT_TRUE(versions(id).isEmpty());
    EXPECT_FALSE(screen->clearButton()->isVisible());
    // Clearing removes the versions only; the current note keeps its content.
    EXPECT_EQ(note(id).title, "Final");
}

TEST_F(VersionHistoryScreenTest, BackClosesPerPlacement) {
    const QString id = noteWithHistory();
    container.read(selectedNoteProvider)->set(id);
    container.read(paneModeProvider)->set(PaneMode::versionHistory);
    VersionHistoryScreen* embedded = open(id, true);
    embedded->findChild<QAbstractButton*>("back")->click();
    // Back in the pane changes only the mode; the note stays selected, so the pane returns to
    // reading that same note.
    EXPECT_EQ(paneMode(), PaneMode::read);
    EXPECT_EQ(selected(), id);

    router()->push(NoteViewScreenArgs{id});
    router()->push(VersionHistoryScreenArgs{id, false});
    VersionHistoryScreen* routed = open(id, false);
    routed->findChild<QAbstractButton*>("back")->click();
    EXPECT_TRUE(page().screen.is<NoteViewScreenArgs>());
}

TEST_F(VersionHistoryScreenTest, TheReadingPaneShowsTheHistoryInItsModeAndBackReturnsToReading) {
    const QString id = noteWithHistory();
    // On the stack although it has a parent: it is destroyed when the test ends, before the
    // fixture's window, and takes itself off the window's list of children.
    NoteReadingHost host(container, &window);
    host.setGeometry(window.rect());
    host.show();
    container.read(selectedNoteProvider)->set(id);
    container.read(paneModeProvider)->set(PaneMode::versionHistory);
    auto* history = qobject_cast<VersionHistoryScreen*>(host.content());
    ASSERT_NE(history, nullptr);
    EXPECT_EQ(history->noteId(), id);
    // Only direct children are searched, so the check concerns an overlay of the screen's own and
    // not one deeper down.
    EXPECT_EQ(history->findChild<GrainOverlay*>(QString(), Qt::FindDirectChildrenOnly), nullptr);
    history->findChild<QAbstractButton*>("back")->click();
    EXPECT_NE(qobject_cast<NoteReadingPane*>(host.content()), nullptr);
}

}  // namespace
}  // namespace vellis
