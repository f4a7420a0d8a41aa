/*
 * Drives the note search screen with a clock that moves only when a test advances it, so the wait
 * between typing and searching can be stepped to the millisecond. A test typically opens the
 * screen in a wide or narrow shell, sets the field's text, lets the debounce pass and then waits
 * in real time for the store's answer. It reads the outcome from the cards or from the view that
 * stands in their place. The tests share the fixture's container, so providers such as the
 * selected note and the navigation order carry over from one opened screen to the next.
 */
#include "features/notes/NoteScreens.h"
#include "features/notes/reading/NoteReadingPane.h"
#include "features/notes/reading/ReadingTexts.h"
#include "features/notes/search/SearchScreen.h"
#include "features/shell/ShellScope.h"
#include "ui/widgets/PageStates.h"
#include "ui/widgets/note/NoteCard.h"

#include "../NotesUiFixture.h"

#include <QLineEdit>
#include <QTest>

namespace vellis {
namespace {

using testing::runTask;
using T = NoteBlockType;

class SearchScreenTest : public testing::NotesUiFixture {
public:
    // The screen inside a shell scope of the given layout.
    SearchScreen* openSearch(bool expanded = true) {
        // Assigning a new area deletes the previous one with its scope and screen, so a pointer
        // from an earlier openSearch must not be used after this call.
        shellArea = std::make_unique<QWidget>(&window);
        auto* scope = new ShellScope(shellArea.get());
        // The layout is set before the screen is built, so the screen starts out in the layout
        // under test instead of switching to it.
        scope->setExpanded(expanded);
        shellArea->setGeometry(window.rect());
        auto* screen = new SearchScreen(container, clock, shellArea.get());
        screen->setGeometry(shellArea->rect());
        shellArea->show();
        testing::processEvents();
        return screen;
    }
    // Replaces the whole text in one step, so each call stands for the field after a keystroke,
    // not for the keystroke itself.
    void type(SearchScreen* screen, const QString& text) { screen->field()->setText(text); }
    // Lets the debounce run out and the search answer.
    void settle(SearchScreen* screen) {
        // Advancing by exactly the debounce is enough to fire a timer started by the last type().
        clock.advance(SearchScreen::kDebounceMs);
        // results() is asked again on each round, because the loading view is replaced by another
        // widget once the answer is in.
        waitUntil([&] { return !qobject_cast<LoadingView*>(screen->results()); });
    }
    QString emptyText(SearchScreen* screen) {
        auto* empty = qobject_cast<EmptyView*>(screen->results());
        // A null string means that something other than an empty view is shown, so comparing with
        // a text checks the kind of view as well.
        return empty ? empty->text() : QString();
    }
    QStringList cardTitles(SearchScreen* screen) {
        QStringList titles;
        for (NoteCard* card : screen->cards()) titles << card->content().title;
        return titles;
    }
    // Destroyed before the fixture's window, which is its parent; that order lets the area detach
    // itself instead of being deleted twice.
    std::unique_ptr<QWidget> shellArea;
};

TEST_F(SearchScreenTest, StartsEmptyWithTheFieldFocusedAndBlanksCountAsEmpty) {
    SearchScreen* screen = openSearch();
    EXPECT_EQ(emptyText(screen), readingtexts::searchEmpty);
    EXPECT_TRUE(screen->field()->hasFocus());
    // Three blanks survive a full debounce and still give the starting text, not the text for no
    // matches.
    type(screen, "   ");
    settle(screen);
    EXPECT_EQ(emptyText(screen), readingtexts::searchEmpty);
}

TEST_F(SearchScreenTest, ThreeKeystrokesWithinTheDebounceRunOneQueryAndEarlierResultsStayMeanwhile) {
    createNote("Heron sighting", {{"", T::paragraph, "two herons by the weir", 0}});
    SearchScreen* screen = openSearch();
    type(screen, "heron");
    settle(screen);
    ASSERT_EQ(cardTitles(screen), QStringList{"Heron sighting"});

    // Each change restarts the wait. The pauses of 80 ms must stay shorter than the debounce, or
    // "w" or "we" would be searched on its own.
    type(screen, "w");
    clock.advance(80);
    type(screen, "we");
    clock.advance(80);
    type(screen, "wei");
    // One millisecond short of the debounce after "wei" the old query and its card still stand;
    // the next millisecond switches the query.
    clock.advance(SearchScreen::kDebounceMs - 1);
    EXPECT_EQ(screen->query(), "heron");
    EXPECT_EQ(cardTitles(screen), QStringList{"Heron sighting"});
    clock.advance(1);
    EXPECT_EQ(screen->query(), "wei");
    // The query left behind is dropped from the container.
    EXPECT_FALSE(container.contains(searchProvider));
    // The title has no "wei" in it: the match comes from "weir" in the paragraph, so the start of
    // a word in the body is enough.
    settle(screen);
    EXPECT_EQ(cardTitles(screen), QStringList{"Heron sighting"});
}

TEST_F(SearchScreenTest, QueryTextThatLooksLikeSyntaxGivesAListOrNoMatches) {
    createNote("Quotes", {{"", T::paragraph, "she said \"near\" and a* star", 0}});
    SearchScreen* screen = openSearch();
    // Quotes, stars, brackets and operator words would be read as syntax by a full-text query.
    // Some of these texts may well match the note, so the test rules out an error, not a result.
    for (const QString text :
         {"\"", "a*", "NEAR(", "\"near\"", "OR", "*", "(", "-x", "a AND", "^", "{col}:x"}) {
        type(screen, text);
        settle(screen);
        EXPECT_EQ(qobject_cast<ErrorView*>(screen->results()), nullptr) << text.toStdString();
        EXPECT_TRUE(!screen->cards().isEmpty() || emptyText(screen) == readingtexts::noMatches)
            << text.toStdString();
    }
}

TEST_F(SearchScreenTest, OpeningAResultStepsThroughTheResultsInBothLayouts) {
    // The words "wide" and "narrow" keep the passes apart: the first five notes are still stored
    // during the second pass and must not be counted among its results.
    for (const bool expanded : {true, false}) {
        QStringList ids;
        for (int i = 0; i < 5; ++i)
            ids << createNote(QString("Walk %1 %2").arg(expanded ? "wide" : "narrow").arg(i),
                              {{"", T::paragraph, "walk", 0}});
        SearchScreen* screen = openSearch(expanded);
        type(screen, QString("Walk %1").arg(expanded ? "wide" : "narrow"));
        settle(screen);
        const QList<NoteCard*> cards = screen->cards();
        ASSERT_EQ(cards.size(), 5);
        // The order is taken from the cards, whose object names are the note ids, so the test does
        // not depend on how results are ranked.
        QStringList order;
        for (NoteCard* card : cards) order << card->objectName();
        QTest::mouseClick(cards[1], Qt::LeftButton, {}, QPoint(20, 10));
        // Opening runs as a detached task; the navigation order and the selection are read only
        // once it has ended.
        waitUntil([] { return detachedTasksRunning() == 0; });
        EXPECT_EQ(container.read(noteNavOrderProvider)->state(), order);
        if (expanded) {
            // The wide layout shows the note through the selection, the narrow one through a
            // screen of its own on the router.
            EXPECT_EQ(selected(), order[1]);
        } else {
            ASSERT_TRUE(page().screen.is<NoteViewScreenArgs>());
            EXPECT_EQ(page().screen.as<NoteViewScreenArgs>()->noteId, order[1]);
        }
        // Right in the note's pane shows the third result.
        NoteReadingPane pane(container, order[1], !expanded, expanded);
        pane.show();
        QTest::keyClick(&pane, Qt::Key_Right);
        if (expanded)
            EXPECT_EQ(selected(), order[2]);
        else
            EXPECT_EQ(page().screen.as<NoteViewScreenArgs>()->noteId, order[2]);
        // Clears both traces of the open note, the page and the selection, so that the second pass
        // cannot succeed on what the first one left.
        router()->go(LibraryScreenArgs{});
        container.read(selectedNoteProvider)->clear();
    }
}

TEST_F(SearchScreenTest, OnlyTheWideLayoutDrawsTheOpenNoteSelected) {
    const QString id = createNote("Selected one", {{"", T::paragraph, "pick", 0}});
    // The same note stays selected through both passes, so a difference in the cards can come only
    // from the layout.
    container.read(selectedNoteProvider)->set(id);
    for (const bool expanded : {true, false}) {
        SearchScreen* screen = openSearch(expanded);
        type(screen, "pick");
        settle(screen);
        ASSERT_EQ(screen->cards().size(), 1);
        EXPECT_EQ(screen->cards().front()->content().selected, expanded);
    }
}

TEST_F(SearchScreenTest, ATimerThatFiresAfterTheScreenHasGoneDoesNothing) {
    SearchScreen* screen = openSearch();
    type(screen, "late");
    // Destroys the screen while its debounce is still pending; the advance that follows would fire
    // a timer that had outlived it and start a query.
    shellArea.reset();
    clock.advance(SearchScreen::kDebounceMs);
    EXPECT_FALSE(container.contains(searchProvider));
    Q_UNUSED(screen);
}

}  // namespace
}  // namespace vellis
