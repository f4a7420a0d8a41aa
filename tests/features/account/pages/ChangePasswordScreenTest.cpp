/*
 * Checks the change of password both as a routed page and inside the reading pane of a wide shell.
 * The input is judged first, without a request; a failed request leaves its line on the page, and
 * a successful one closes the page and shows a toast. Success takes two kinds of waiting in a
 * fixed order: real time until the service has answered, then the manual clock for the page's own
 * pause. Tests that need a session call signUpHere before they submit.
 */
#include "features/account/pages/ChangePasswordScreen.h"

#include "AccountPageFixture.h"
#include "features/account/AccountPages.h"
#include "features/account/pages/AccountPageFrame.h"
#include "features/account/pages/AccountPageTexts.h"
#include "features/settings/SettingsPages.h"
#include "features/settings/SettingsScreens.h"
#include "features/shell/NoteReadingHost.h"
#include "features/shell/OpenHelpers.h"
#include "features/shell/SelectionState.h"
#include "features/shell/VellisShell.h"
#include "router/ScreenRegistry.h"
#include "ui/widgets/GrainOverlay.h"
#include "ui/widgets/ToastHost.h"
#include "ui/widgets/VellisHost.h"

#include <gtest/gtest.h>

namespace vellis {
namespace {

using testing::ServiceAnswer;
namespace texts = accounttexts;

// The extra window gives toasts a place to appear, since a page from openRouted is a separate
// window that is not registered.
class ChangePasswordScreenTest : public testing::AccountPageFixture {
protected:
    ChangePasswordScreenTest() {
        window.resize(1400, 900);
        window.show();
        VellisHost::registerWindow(&window, clock);
    }
    // This body runs before the members are destroyed, so the window is still alive when it is
    // unregistered.
    ~ChangePasswordScreenTest() override { VellisHost::unregisterWindow(&window); }

    // As the narrow layout shows it: a page of its own over the account settings page.
    std::unique_ptr<ChangePasswordScreen> openRouted() {
        // Two entries are pushed so that one pop lands on the account settings. The page itself is
        // built by hand and belongs to the caller, so a pop does not destroy it and its state can
        // still be read.
        router()->push(SettingsPageScreenArgs{SettingsPane::account, false});
        router()->push(SettingsPageScreenArgs{SettingsPane::changePassword, false});
        auto page = std::make_unique<ChangePasswordScreen>(container(), environment, false);
        page->resize(700, 900);
        page->show();
        return page;
    }
    void fill(ChangePasswordScreen& page, const QString& secret, const QString& confirmation) {
        type(page.passwordField(), secret);
        type(page.confirmationField(), confirmation);
    }
    // Without a toast host or a visible toast this answers an empty string, so a missing toast
    // fails the comparison instead of crashing the test.
    QString toast() {
        ToastView* view = VellisHost::toasts() ? VellisHost::toasts()->visibleToast() : nullptr;
        return view ? view->message() : QString();
    }

    QWidget window;
};

TEST_F(ChangePasswordScreenTest, TheLengthIsJudgedBeforeTheMatchAndBothBeforeAnyRequest) {
    signUpHere();
    struct Case {
        const char* name;
        QString secret;
        QString confirmation;
        QString line;
    };
    // Eight characters pass the length check and seven do not. The first case breaks both rules
    // and expects the length line, which fixes the order; the third shows that a trailing blank
    // counts as a difference and is not trimmed.
    const Case cases[] = {
        {"short and different", "1234567", "7654321", texts::shortNewPassword},
        {"short and equal", "1234567", "1234567", texts::shortNewPassword},
        {"a trailing blank", "12345678", "12345678 ", texts::passwordsDiffer},
        {"different", "12345678", "12345679", texts::passwordsDiffer},
        {"empty", "", "", texts::shortNewPassword},
    };
    auto page = openRouted();
    // The sign-up sent requests of its own; once they are cleared, the final check speaks for this
    // page alone.
    service.clearRequests();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fill(*page, c.secret, c.confirmation);
        page->mainButton()->click();
        // No event loop runs between the click and this check, so the line has to be set within
        // the click itself.
        EXPECT_EQ(page->error(), c.line);
        EXPECT_EQ(page->passwordField()->text(), c.secret);
        EXPECT_EQ(page->confirmationField()->text(), c.confirmation);
    }
    // Enter does not submit.
    fill(*page, "12345678", "12345678");
    // The pair is now valid, so a refused input cannot be the reason why no request goes out.
    QTest::keyClick(page->confirmationField()->edit(), Qt::Key_Return);
    EXPECT_FALSE(page->busy());
    EXPECT_TRUE(service.requests().isEmpty());
}

TEST_F(ChangePasswordScreenTest, FailuresBecomeTheErrorLineAndKeepThePageOpen) {
    struct Case {
        const char* name;
        // Run just before its case, because a scripted answer is used up by the next matching
        // request.
        std::function<void()> arrange;
        QString line;
    };
    const Case cases[] = {
        {"no answer", [&] { service.scriptNext("POST", "/auth/password", cutShort()); }, texts::networkError},
        {"service text as sent",
         [&] {
             // The markup has to reach the error line as plain characters, neither stripped nor
             // escaped.
             service.scriptNext("POST", "/auth/password",
                                ServiceAnswer::json(429, R"({"error":"<b>slow</b>"})"));
         },
         "<b>slow</b>"},
        {"refused by the service",
         [&] {
             service.scriptNext("POST", "/auth/password",
                                ServiceAnswer::json(401, R"({"error":"unauthorized"})"));
         },
         "unauthorized"},
    };
    signUpHere();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange();
        auto page = openRouted();
        fill(*page, "a new password", "a new password");
        page->mainButton()->click();
        // The second click falls while the first request is running and must not send another.
        page->mainButton()->click();
        ASSERT_TRUE(settle(*page));
        EXPECT_EQ(page->error(), c.line);
        EXPECT_EQ(page->passwordField()->text(), "a new password");
        EXPECT_TRUE(destination().screen.is<SettingsPageScreenArgs>());
        EXPECT_EQ(destination().screen.as<SettingsPageScreenArgs>()->pane, SettingsPane::changePassword);
        // Back to the library, so that the next case pushes its two entries onto the same starting
        // point.
        router()->go(LibraryScreenArgs{});
    }
    // One request for each of the three cases: the double clicks add none, and the 401 is not
    // followed by a second try.
    EXPECT_EQ(service.requestsTo("POST", "/auth/password").size(), 3);
}

// Nobody signs up here. The input passes the local checks, so the failure comes from the missing
// account.
TEST_F(ChangePasswordScreenTest, WithoutAnAccountSomethingWentWrong) {
    auto page = openRouted();
    fill(*page, "a new password", "a new password");
    page->mainButton()->click();
    ASSERT_TRUE(settle(*page));
    EXPECT_EQ(page->error(), texts::somethingWentWrong);
}

TEST_F(ChangePasswordScreenTest, RoutedItPopsWithTheToastAndTheNewPasswordSignsInElsewhere) {
    signUpHere();
    // Copied before the change, to be compared at the end with the key another device unwraps
    // using the new password. The two must be equal: a new password must not replace the key that
    // the data is encrypted with.
    const SecretBytes dataKey = *controller->dek();
    auto page = openRouted();
    EXPECT_FALSE(page->findChild<GrainOverlay*>() == nullptr);
    fill(*page, "a new password", "a new password");
    page->mainButton()->click();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return service.requestsTo("POST", "/auth/password").size() == 1; }, 15000));
    // The pause has to be running before the clock is advanced, or the 500 ms would pass before
    // its timer exists and the page would stay open. Stall limits run on a separate clock and so
    // are not counted here.
    ASSERT_TRUE(QTest::qWaitFor([&] { return clock.activeTimerCount() > 0; }, 15000));
    finishAutofillCommit();
    EXPECT_EQ(toast(), texts::passwordChanged);
    EXPECT_EQ(destination(), Destination(SettingsPageScreenArgs{SettingsPane::account, false}));
    EXPECT_EQ(dataKeyElsewhere(email, "a new password"), dataKey);
}

// The wide layout: the shell's reading pane shows the top of the settings pane stack.
TEST_F(ChangePasswordScreenTest, InThePaneOfAWideShellItPopsOnlyItsOwnPane) {
    signUpHere();
    // The shell's reading pane shows registered screens, so registration comes before the first
    // pane is opened.
    registerSettingsPages(*container().read(screenRegistryProvider), container());
    registerAccountPages(*container().read(screenRegistryProvider), container(), environment);
    router()->go(SettingsHubScreenArgs{});
    VellisShell shell(container(), new QWidget);
    shell.resize(1400, 900);
    shell.show();
    testing::runTask(openSettingsPane(&shell, container(), SettingsPane::account));
    // With true the pane goes on top of the account pane, as the state checked below shows.
    testing::runTask(openSettingsPane(&shell, container(), SettingsPane::changePassword, true));
    testing::processEvents();
    const auto panes = container().read(settingsPaneProvider);
    ASSERT_EQ(panes->state(),
              (std::vector<SettingsPane>{SettingsPane::account, SettingsPane::changePassword}));
    // The shell holds this page, so the pointer must not be used once the pane has been popped.
    // The cast answers null if another page is on top.
    auto* page = qobject_cast<ChangePasswordScreen*>(shell.readingHost()->content());
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->inPane());
    EXPECT_EQ(page->findChild<GrainOverlay*>(), nullptr);  // the reading pane draws its own
    // Kept to show that closing the page in the pane leaves the router where it was.
    const Destination before = destination();

    type(page->passwordField(), "a new password");
    type(page->confirmationField(), "a new password");
    page->mainButton()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return clock.activeTimerCount() > 0; }, 15000));
    finishAutofillCommit();
    EXPECT_EQ(panes->state(), std::vector<SettingsPane>{SettingsPane::account});
    EXPECT_EQ(destination(), before);
    EXPECT_EQ(toast(), texts::passwordChanged);
    EXPECT_EQ(qobject_cast<ChangePasswordScreen*>(shell.readingHost()->content()), nullptr);

    // Its back button pops the pane too.
    testing::runTask(openSettingsPane(&shell, container(), SettingsPane::changePassword, true));
    testing::processEvents();
    auto* again = qobject_cast<ChangePasswordScreen*>(shell.readingHost()->content());
    ASSERT_NE(again, nullptr);
    // The back button needs no pause: the pane is gone as soon as the click returns.
    again->frame()->backButton()->click();
    EXPECT_EQ(panes->state(), std::vector<SettingsPane>{SettingsPane::account});
    EXPECT_EQ(destination(), before);
}

}  // namespace
}  // namespace vellis
