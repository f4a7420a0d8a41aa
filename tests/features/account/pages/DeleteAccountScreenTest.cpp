/*
 * Checks the deletion of an account from its page: the gate of tick and password, the
 * confirmation, the failures and the success. Submitting asks a scripted prompt, and a request
 * follows when the answer is yes, so tests fill the answers before they submit and read the
 * recorded questions afterwards. Outcomes are compared on both sides, in the page, controller,
 * keychain and preferences of this device and in the accounts of the loopback service.
 */
#include "features/account/pages/DeleteAccountScreen.h"

#include "AccountPageFixture.h"
#include "core/sync/SyncStore.h"
#include "features/account/AccountScreens.h"
#include "features/account/pages/AccountPageFrame.h"
#include "features/account/pages/AccountPageTexts.h"
#include "features/notes/providers/NoteListProviders.h"
#include "features/shell/ConfirmPrompt.h"
#include "ui/widgets/ToastHost.h"
#include "ui/widgets/VellisHost.h"

#include <gtest/gtest.h>

#include <deque>

namespace vellis {
namespace {

using testing::ServiceAnswer;
namespace texts = accounttexts;

class DeleteAccountScreenTest : public testing::AccountPageFixture {
protected:
    DeleteAccountScreenTest() {
        window.resize(1400, 900);
        window.show();
        VellisHost::registerWindow(&window, clock);
        // The confirmation answers from a script after a real wait, as the dialog would.
        auto prompt = std::make_shared<ConfirmPrompt>();
        // The question is recorded at once, but its answer is taken 20 ms later, so a test can see
        // the dialog as open in between. With no answer left it replies nullopt, as if the dialog
        // had been dismissed.
        prompt->ask = [this](QWidget*, QString title, QString message,
                             QString confirm) -> QCoro::Task<std::optional<bool>> {
            asked << QStringList{title, message, confirm}.join(" | ");
            co_await testing::suspendFor(20);
            std::optional<bool> answer;
            if (!answers.empty()) {
                answer = answers.front();
                answers.pop_front();
            }
            co_return answer;
        };
        container().overrideWith(confirmPromptProvider, prompt);
    }
    ~DeleteAccountScreenTest() override { VellisHost::unregisterWindow(&window); }

    // The route is pushed along with the page, so a test can tell from the destination whether the
    // page was left.
    std::unique_ptr<DeleteAccountScreen> open() {
        router()->push(DeleteAccountScreenArgs{});
        auto page = std::make_unique<DeleteAccountScreen>(container(), environment);
        page->resize(700, 900);
        page->show();
        return page;
    }
    QString toast() {
        ToastView* view = VellisHost::toasts() ? VellisHost::toasts()->visibleToast() : nullptr;
        return view ? view->message() : QString();
    }
    QStringList notebookNames() {
        QStringList names;
        for (const Notebook& notebook : testing::runTask(container().future(notebooksProvider)))
            names << notebook.name;
        return names;
    }

    QWidget window;
    // Taken from the front, one for each question: true confirms, false cancels, nullopt
    // dismisses.
    std::deque<std::optional<bool>> answers;
    // One entry for each question, with title, message and button text joined by " | ".
    QStringList asked;
};

// Goes through all four states: neither, the tick alone, both, the password alone. A single
// character is enough, as no length rule applies to a password that already exists.
TEST_F(DeleteAccountScreenTest, TheTickAndAPasswordGateTheButtonAndEnter) {
    signUpHere();
    auto page = open();
    const auto enabled = [&] { return page->mainButton()->isEnabled(); };
    EXPECT_FALSE(enabled());
    page->acknowledgement()->click();
    EXPECT_FALSE(enabled());  // ticked, no password
    type(page->passwordField(), "x");
    EXPECT_TRUE(enabled());
    page->acknowledgement()->click();
    EXPECT_FALSE(enabled());  // a password, no tick
    // The field still holds "x" and the tick is off, so Enter must be stopped by the same gate as
    // the button.
    QTest::keyClick(page->passwordField()->edit(), Qt::Key_Return);
    testing::processEvents();
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_TRUE(page->mainButton()->isDestructive());
}

TEST_F(DeleteAccountScreenTest, CancellingOrDismissingTheDialogSendsNothing) {
    signUpHere();
    // Sign-up made requests too; they are dropped so that the empty list at the end means the
    // dialog led to none.
    service.clearRequests();
    answers = {false, std::nullopt};
    auto page = open();
    type(page->passwordField(), password);
    page->acknowledgement()->click();
    for (int round = 0; round < 2; ++round) {
        QTest::keyClick(page->passwordField()->edit(), Qt::Key_Return);
        // The question count rises when the dialog opens and the answers shrink when it closes:
        // round 0 waits for 1 asked and 1 left, round 1 for 2 asked and 0 left.
        ASSERT_TRUE(QTest::qWaitFor([&] { return asked.size() == round + 1; }));
        // The dialog has answered.
        ASSERT_TRUE(QTest::qWaitFor([&] { return answers.size() == size_t(1 - round); }));
        // Gives the page a turn to take in the answer before its state is checked.
        testing::processEvents();
        EXPECT_FALSE(page->busy());
        // The tick and the password survive a cancelled dialog, which is also what lets the second
        // round submit without filling anything in.
        EXPECT_TRUE(page->mainButton()->isEnabled());
    }
    EXPECT_EQ(asked[0],
              texts::deleteConfirmTitle + " | " + texts::deleteConfirmMessage + " | " + texts::deleteForever);
    EXPECT_TRUE(service.requests().isEmpty());
    EXPECT_EQ(controller->state().status, AccountStatus::signedIn);
}

TEST_F(DeleteAccountScreenTest, FailuresKeepThePersonSignedInWithTheirData) {
    struct Case {
        const char* name;
        QString typed;
        std::function<void()> arrange;
        QString line;
    };
    const Case cases[] = {
        {"wrong password", "wrong password", [] {}, texts::wrongPasswordNothingDeleted},
        {"no answer", password, [&] { service.scriptNext("DELETE", "/account", cutShort()); },
         texts::networkError},
        {"service text as sent", password,
         [&] {
             service.scriptNext("DELETE", "/account", ServiceAnswer::json(500, R"({"error":"<i>busy</i>"})"));
         },
         "<i>busy</i>"},
        {"refused even with a renewed session", password,
         [&] {
             // Two refusals are scripted because the first one leads to a renewed session and a
             // second try. With just one, that try would reach the service with the right password
             // and delete the account.
             service.scriptNext("DELETE", "/account", ServiceAnswer::json(401, R"({"error":"unauthorized"})"),
                                2);
         },
         "unauthorized"},
    };
    signUpHere();
    // A value other than 0, because 0 is what a deletion leaves behind and a wiped cursor would go
    // unnoticed.
    SyncStore(*device.preferences).setLastPulledCursor(5);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange();
        // Two answers are ready though one should be used: a second question would be confirmed
        // too, and the count of asked would show it. Assigning also drops what the previous case
        // left over.
        answers = {true, true};
        auto page = open();
        type(page->passwordField(), c.typed);
        page->acknowledgement()->click();
        page->mainButton()->click();
        page->mainButton()->click();  // the dialog is open: nothing more is asked
        // The page is not busy while the dialog is open, so settle alone would return at once,
        // before the request had begun.
        ASSERT_TRUE(QTest::qWaitFor([&] { return page->busy(); }));
        ASSERT_TRUE(settle(*page));
        EXPECT_EQ(asked.size(), 1);
        EXPECT_EQ(page->error(), c.line);
        EXPECT_EQ(page->passwordField()->text(), c.typed);
        EXPECT_TRUE(page->acknowledgement()->isChecked());
        EXPECT_EQ(controller->state().status, AccountStatus::signedIn);
        EXPECT_TRUE(device.keychainHolds("vellis_sync_session"));
        EXPECT_EQ(SyncStore(*device.preferences).lastPulledCursor(), 5);
        EXPECT_NE(service.accounts().account(email), nullptr);
        EXPECT_TRUE(destination().screen.is<DeleteAccountScreenArgs>());
        // Each case expects exactly one question, so the record starts empty again.
        asked.clear();
        router()->go(LibraryScreenArgs{});
    }
}

TEST_F(DeleteAccountScreenTest, WhenTheSessionCannotBeRenewedNothingIsDeletedAndSomethingWentWrong) {
    signUpHere();
    // The sessions end at the service alone. This device still holds its own and learns of it when
    // the deletion is sent, after the password and the dialog have passed.
    service.accounts().revokeSessions(email);
    answers = {true};
    auto page = open();
    type(page->passwordField(), password);
    page->acknowledgement()->click();
    page->mainButton()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->busy(); }));
    ASSERT_TRUE(settle(*page));
    EXPECT_EQ(page->error(), texts::somethingWentWrong);
    EXPECT_NE(service.accounts().account(email), nullptr);
    EXPECT_TRUE(destination().screen.is<DeleteAccountScreenArgs>());
}

TEST_F(DeleteAccountScreenTest, ADeletionEndsOnTheLibraryWithOneEmptyNotebookAndNoSession) {
    signUpHere();
    // Set to 9 so that the 0 expected at the end proves a reset.
    SyncStore(*device.preferences).setLastPulledCursor(9);
    answers = {true};
    auto page = open();
    type(page->passwordField(), password);
    page->acknowledgement()->click();
    page->mainButton()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->busy(); }));
    // While the request runs, the tick and the back button are disabled and the password is
    // read-only. This is checked before the next wait, as the page may be finished after it.
    EXPECT_FALSE(page->acknowledgement()->isEnabled());
    EXPECT_FALSE(page->frame()->backButton()->isEnabled());
    EXPECT_TRUE(page->passwordField()->edit()->isReadOnly());
    ASSERT_TRUE(QTest::qWaitFor([&] { return destination() == Destination(LibraryScreenArgs{}); }, 15000));

    EXPECT_EQ(toast(), texts::accountDeleted);
    EXPECT_EQ(controller->state().status, AccountStatus::signedOut);
    // The account is gone at the service, and both the session and the data key have left this
    // device's keychain.
    EXPECT_EQ(service.accounts().account(email), nullptr);
    EXPECT_FALSE(device.keychainHolds("vellis_sync_session"));
    EXPECT_FALSE(device.keychainHolds("vellis_sync_dek"));
    EXPECT_EQ(SyncStore(*device.preferences).lastPulledCursor(), 0);
    // What remains is a single notebook, as on a fresh start.
    EXPECT_EQ(notebookNames(), QStringList{"Notes"});
    // The library has replaced the whole stack, so going back cannot return to the page of a
    // deleted account.
    EXPECT_FALSE(router()->rootNavigator().canPop());
}

}  // namespace
}  // namespace vellis
