/*
 * Tests the settings hub and its pages in two settings: built singly through the fixture, and
 * inside the shell with a reading pane beside the hub. In the first, a click on a row or back
 * button shows up as the router's destination. In the second it shows up in the stack that panes()
 * returns and in the widget held by the reading pane, while the router stays at the hub. Account
 * state, pane mode and the unsaved-edit flag are set through providers in the shared container,
 * which is how a test steers widgets that already exist.
 */
#include "features/settings/SettingsScreen.h"

#include "SettingsFixture.h"
#include "features/account/providers/AccountProviders.h"
#include "features/settings/PromptSettingsScreen.h"
#include "features/settings/SettingsScreens.h"
#include "features/settings/kit/SettingsHeader.h"
#include "features/settings/kit/SettingsRows.h"
#include "features/shell/NoteReadingHost.h"
#include "features/shell/OpenHelpers.h"
#include "features/shell/VellisShell.h"
#include "router/PlaceholderPage.h"

#include <QScrollArea>
#include <QTest>

#include <gtest/gtest.h>

namespace vellis {
namespace {

using testing::processEvents;

// Uses isHidden() and not isVisible(), so a row counts as shown even when a parent of it is not on
// screen; a row drops out once it is itself hidden. The titles come in the order findChildren
// meets the rows, and the caller compares that order too.
QStringList shownRowTitles(SettingsPage& page) {
    QStringList titles;
    for (auto* row : page.column()->findChildren<SettingsActionRow*>()) {
        if (!row->isHidden()) titles << row->title();
    }
    return titles;
}

// What the reading pane shows: a settings page's title, or a stand-in's.
QString paneTitle(NoteReadingHost& host) {
    QWidget* content = host.content();
    if (auto* page = qobject_cast<SettingsPage*>(content)) return page->header()->title();
    if (auto* prompts = qobject_cast<PromptSettingsScreen*>(content)) return prompts->header()->title();
    if (auto* standIn = qobject_cast<PlaceholderPage*>(content)) return "stand-in " + standIn->title();
    return "?";
}

class SettingsHubTest : public testing::SettingsFixture {
protected:
    void setAccount(AccountStatus status, QString email = {}) {
        container.read(accountControllerProvider)->set(AccountState{status, std::move(email)});
    }
};

TEST_F(SettingsHubTest, RowsAndAccountSubtitleFollowTheAccountState) {
    struct Case {
        const char* name;
        AccountStatus status;
        QString email;
        QString accountSubtitle;
        bool feedback;
    };
    // The signed-out case carries an e-mail on purpose: a leftover address must not reach the
    // subtitle. The signed-in case without one falls back to "Signed in" instead of an empty line.
    const Case cases[] = {
        {"unknown counts as signed out", AccountStatus::unknown, "", "Sign in for end-to-end-encrypted sync.",
         false},
        {"signed out", AccountStatus::signedOut, "a@b.c", "Sign in for end-to-end-encrypted sync.", false},
        {"signed in without an e-mail", AccountStatus::signedIn, "", "Signed in", true},
        {"signed in", AccountStatus::signedIn, "ana@example.org", "ana@example.org", true},
    };
    setAccount(AccountStatus::unknown);
    auto* hub = build<SettingsScreen>(SettingsHubScreenArgs{});
    ASSERT_NE(hub, nullptr);
    EXPECT_EQ(hub->header()->title(), "Settings");
    EXPECT_FALSE(hub->inPane());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The hub follows a change of the account while it is shown.
        setAccount(c.status, c.email);
        QStringList expected{"General", "Account & Sync", "AI & models", "Capture", "About"};
        // Index 4 is the place of "About", so "Send feedback" lands between "Capture" and "About".
        if (c.feedback) expected.insert(4, "Send feedback");
        EXPECT_EQ(shownRowTitles(*hub), expected);
        EXPECT_EQ(hub->accountRow()->subtitle(), c.accountSubtitle);
        EXPECT_EQ(hub->accountRow()->tone(), TextTone::ink);
    }
}

TEST_F(SettingsHubTest, NarrowRowsPushTheRouteOfTheirPage) {
    window.resize(700, 900);
    auto* hub = build<SettingsScreen>(SettingsHubScreenArgs{});
    const std::pair<SettingsActionRow*, SettingsPane> rows[] = {{hub->accountRow(), SettingsPane::account},
                                                                {hub->aboutRow(), SettingsPane::about}};
    for (const auto& [row, pane] : rows) {
        // The same hub widget serves both rounds, so the second click comes after the account
        // route was already pushed. The destination must then be the about page, with false for a
        // page outside the pane.
        row->click();
        processEvents();
        EXPECT_EQ(router()->destination(), Destination(SettingsPageScreenArgs{pane, false}));
        EXPECT_TRUE(panes().empty());
    }
}

// The whole wide layout: the hub in the shell's list column, the pages in the reading pane.
class SettingsPaneStackTest : public testing::SettingsFixture {
protected:
    // Takes the router to the hub first, then builds the hub and the shell around it, and lets
    // pending events run so that a test body starts from a shown layout. The typed hub pointer is
    // kept so tests can click its rows while the shell displays it.
    SettingsPaneStackTest() {
        router()->go(SettingsHubScreenArgs{});
        hub = qobject_cast<SettingsScreen*>(
            container.read(screenRegistryProvider)->build(SettingsHubScreenArgs{}));
        shell = new VellisShell(container, hub, &window);
        shell->setGeometry(window.rect());
        shell->show();
        processEvents();
    }
    NoteReadingHost& pane() { return *shell->readingHost(); }
    // Matches the exact title and gives nullptr when no row has it. The tests click the result at
    // once, so they must ask for a title the hub really has.
    SettingsActionRow* hubRow(const QString& title) {
        for (auto* row : hub->column()->findChildren<SettingsActionRow*>()) {
            if (row->title() == title) return row;
        }
        return nullptr;
    }
    void clickBackInPane() {
        // Looked up again on each call, because the pane's content changes as pages open and
        // close. A failed ASSERT here leaves only this helper, not the test that called it.
        auto* back = pane().content()->findChild<SettingsBackButton*>();
        ASSERT_NE(back, nullptr);
        back->click();
        processEvents();
    }

    SettingsScreen* hub = nullptr;
    VellisShell* shell = nullptr;
};

// Follows one stack through its changes: general, then capture in its place, then capture with
// prompts above it, then capture again after going back, and at last about alone.
TEST_F(SettingsPaneStackTest, SubPagesStackAndBackShowsTheParentAndAHubRowReplacesTheStack) {
    hubRow("General")->click();
    processEvents();
    EXPECT_EQ(panes(), std::vector{SettingsPane::general});
    EXPECT_EQ(paneTitle(pane()), "General");
    EXPECT_TRUE(qobject_cast<SettingsPage*>(pane().content())->inPane());

    hubRow("Capture")->click();
    processEvents();
    EXPECT_EQ(panes(), std::vector{SettingsPane::capture});
    // The capture page pushes the prompts as its sub-page.
    testing::runTask(openSettingsPane(pane().content(), container, SettingsPane::prompts, true));
    processEvents();
    EXPECT_EQ(panes(), (std::vector{SettingsPane::capture, SettingsPane::prompts}));
    EXPECT_EQ(paneTitle(pane()), "Model prompts");
    clickBackInPane();
    EXPECT_EQ(panes(), std::vector{SettingsPane::capture});

    hubRow("About")->click();
    processEvents();
    EXPECT_EQ(panes(), std::vector{SettingsPane::about});
    // After all these moves the router has not left the hub: pages in the pane live in the pane
    // stack, not in the route.
    EXPECT_EQ(router()->destination(), Destination(SettingsHubScreenArgs{}));
}

TEST_F(SettingsPaneStackTest, GeneralPushesTheTrashAboveItselfInThePane) {
    hubRow("General")->click();
    processEvents();
    SettingsActionRow* trash = nullptr;
    // The trash row belongs to the general page, so the search starts at the pane's content and
    // not at the hub.
    for (auto* row : pane().content()->findChildren<SettingsActionRow*>()) {
        if (row->title() == "Trash") trash = row;
    }
    ASSERT_NE(trash, nullptr);
    EXPECT_EQ(trash->subtitle(), "Restore or permanently remove deleted notes.");
    trash->click();
    processEvents();
    EXPECT_EQ(panes(), (std::vector{SettingsPane::general, SettingsPane::trash}));
    // The notes interface's trash page, here still its stand-in.
    EXPECT_EQ(paneTitle(pane()), "stand-in Trash");
}

TEST_F(SettingsPaneStackTest, DecliningToDiscardAnUnsavedEditLeavesStackAndEditorAsTheyWere) {
    hubRow("General")->click();
    processEvents();
    // Together these three values make an unsaved edit: a selected note, the pane in edit mode and
    // the dirty flag. The next hub click must ask before it replaces the page.
    container.read(selectedNoteProvider)->set(QString("n1"));
    container.read(paneModeProvider)->set(PaneMode::edit);
    container.read(editorDirtyProvider)->set(true);
    // The prepared reply to the coming question; false declines to discard.
    answers = {false};
    hubRow("About")->click();
    // The question is answered a little later; nothing changes meanwhile or after.
    QTest::qWait(40);
    EXPECT_EQ(asked, QStringList{"Discard changes?"});
    EXPECT_EQ(panes(), std::vector{SettingsPane::general});
    EXPECT_EQ(container.read(paneModeProvider)->state(), PaneMode::edit);
    EXPECT_TRUE(container.read(editorDirtyProvider)->state());

    // The same click with the opposite reply shows that the refusal left the row usable. The page
    // changes only after the reply, hence the wait for the stack, and discarding also clears the
    // dirty flag.
    answers = {true};
    hubRow("About")->click();
    waitUntil([&] { return panes() == std::vector{SettingsPane::about}; });
    EXPECT_FALSE(container.read(editorDirtyProvider)->state());
}

// Back on a page of its own: the router pops it, or, with nothing below it, goes to the library.
TEST_F(SettingsHubTest, RoutedBackPopsOrGoesToTheLibrary) {
    // Both halves end at the library, so the destination alone would not tell them apart. Here the
    // route is pushed above the library, and the single page left afterwards shows that back
    // popped it.
    router()->push(SettingsPageScreenArgs{SettingsPane::general, false});
    auto* pushed = build<SettingsPage>(SettingsPageScreenArgs{SettingsPane::general, false});
    pushed->header()->backButton()->click();
    EXPECT_EQ(router()->destination(), Destination(LibraryScreenArgs{}));
    EXPECT_EQ(router()->rootNavigator().pages().size(), 1u);

    router()->go(SettingsPageScreenArgs{SettingsPane::general, false});
    // go() leaves nothing below the page, and this check makes sure of it; otherwise the second
    // half would only repeat the pop.
    ASSERT_FALSE(router()->canPop());
    auto* direct = build<SettingsPage>(SettingsPageScreenArgs{SettingsPane::general, false});
    direct->header()->backButton()->click();
    EXPECT_EQ(router()->destination(), Destination(LibraryScreenArgs{}));
}

TEST_F(SettingsHubTest, PagesKeepToAColumnAtMost800WideAtTheTopLeft) {
    window.resize(1024, 768);
    auto* page = build<SettingsPage>(SettingsPageScreenArgs{SettingsPane::general, false});
    // The column lies inside the scroll area, so its corner is mapped into the page's coordinates
    // before it is compared. In a 1024 wide window a centred 800 wide column would start near 112,
    // not at 0.
    const QRect column(page->column()->mapTo(page, QPoint(0, 0)), page->column()->size());
    EXPECT_EQ(column.left(), 0);
    EXPECT_LE(page->scrollArea()->width(), SettingsPage::maximumColumnWidth);
    // The lower bound leaves 20 pixels of play, so the width must lie between 780 and 800: the
    // column is capped, yet it does fill the room it is allowed.
    EXPECT_GE(page->scrollArea()->width(), SettingsPage::maximumColumnWidth - 20);
    EXPECT_LT(page->header()->geometry().top(), 10);
}

}  // namespace
}  // namespace vellis
