#include "features/account/pages/SignInScreen.h"

#include "AccountPageFixture.h"
#include "core/sync/crypto/RecoveryKey.h"
#include "features/account/AccountScreens.h"
#include "features/account/pages/AccountPageFrame.h"
#include "features/account/pages/AccountPageTexts.h"

#include <QAbstractButton>
#include <QApplication>

#include <gtest/gtest.h>

namespace vellis {
namespace {

using testing::AccountBook;
using testing::ServiceAnswer;
namespace texts = accounttexts;

class SignInScreenTest : public testing::AccountPageFixture {
protected:
    // The page as "/account" (or "?create=true") shows it, pushed over the library.
    std::unique_ptr<SignInScreen> open(bool creating) {
        router()->push(SignInScreenArgs{creating});
        auto page = std::make_unique<SignInScreen>(container(), environment, creating);
        page->resize(700, 900);
        page->show();
        return page;
    }
    void fillForm(SignInScreen& page, const QString& address, const QString& secret) {
        type(page.emailField(), address);
        type(page.passwordField(), secret);
    }
    // The form filled and sent in create mode, ending on the code step.
    std::unique_ptr<SignInScreen> atCodeStep(const QString& address = "bea@example.com") {
        auto page = open(true);
        fillForm(*page, address, password);
        page->mainButton()->click();
        EXPECT_TRUE(settle(*page));
        EXPECT_TRUE(page->verifying());
        return page;
    }
    bool onSignInPage() { return destination().screen.is<SignInScreenArgs>(); }
};

TEST_F(SignInScreenTest, FormInputIsCheckedBeforeAnyRequest) {
    struct Case {
        const char* name;
        QString address;
        QString secret;
        bool sent;
    };
    const Case cases[] = {
        {"no @", "ann.example.com", "password1", false},
        {"blank", "", "", false},
        {"7 characters", email, "1234567", false},
        {"blanks around a short password count", email, " 123456 ", true},
        {"8 characters", email, "12345678", true},
        {"blanks around the e-mail are ignored", "  ann@example.com \t", "12345678", true},
        {"lengths are UTF-16 code units", email, QString::fromUtf8("😀😀😀😀"), true},
        {"non-ASCII", QString::fromUtf8("änn@exämple.com"), QString::fromUtf8("пароль-12"), true},
        {"over-long", email + QString(3000, 'x'), QString(5000, 'p'), true},
        {"only blanks around @", "  @  ", "12345678", true},
        {"pasted with line breaks", "ann@example.com\n", "pass\nword12", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        service.clearRequests();
        auto page = open(false);
        fillForm(*page, c.address, c.secret);
        page->mainButton()->click();
        ASSERT_TRUE(settle(*page));
        const auto logins = service.requestsTo("POST", "/auth/login");
        if (c.sent) {
            ASSERT_EQ(logins.size(), 1);
            EXPECT_TRUE(logins[0].body.contains(c.address.trimmed().toUtf8().left(40)));
            EXPECT_EQ(page->error(), texts::wrongCredentials);  // no such account
        } else {
            EXPECT_TRUE(service.requests().isEmpty());
            EXPECT_EQ(page->error(), texts::invalidSignInInput);
        }
        // Whatever failed, every typed value stays.
        EXPECT_EQ(page->emailField()->text(), c.address);
        EXPECT_EQ(page->passwordField()->text(), c.secret);
        router()->pop();
    }
}

TEST_F(SignInScreenTest, SignInAnswersBecomeTheErrorLine) {
    struct Case {
        const char* name;
        ServiceAnswer answer;
        QString line;
    };
    const Case cases[] = {
        {"wrong password", ServiceAnswer::json(401, R"({"error":"invalid_credentials"})"),
         texts::wrongCredentials},
        {"no answer", cutShort(), texts::networkError},
        {"too many", ServiceAnswer::json(429, R"({"error":"rate_limited"})"), texts::tooManyAttempts},
        {"unavailable", ServiceAnswer::json(503, R"({"error":"down"})"), texts::verificationUnavailable},
        {"service text, as plain text", ServiceAnswer::json(500, R"({"error":"<b>boom</b> & <i>more</i>"})"),
         "<b>boom</b> & <i>more</i>"},
        {"an answer that is no JSON", ServiceAnswer::json(200, "<html>"), texts::somethingWentWrong},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        service.scriptNext("POST", "/auth/login", c.answer);
        auto page = open(false);
        fillForm(*page, email, password);
        page->mainButton()->click();
        ASSERT_TRUE(settle(*page));
        EXPECT_EQ(page->error(), c.line);
        EXPECT_TRUE(onSignInPage());
        EXPECT_EQ(controller->state().status, AccountStatus::signedOut);
        router()->pop();
    }
}

// A service that takes the request and never answers leaves the page busy only until the stall
// limit, then shows the network error with the button free again.
TEST_F(SignInScreenTest, ASilentServiceEndsInTheNetworkErrorAtTheStallLimit) {
    service.holdNext("POST", "/auth/login");
    auto page = open(false);
    fillForm(*page, email, password);
    page->mainButton()->click();
    ASSERT_TRUE(service.waitForRequests(1));
    testing::processEvents();
    stallTimers.advance(std::chrono::milliseconds(kServiceStallLimit).count() - 1);
    testing::processEvents();
    EXPECT_TRUE(page->busy());
    stallTimers.advance(1);
    ASSERT_TRUE(settle(*page));
    EXPECT_EQ(page->error(), texts::networkError);
    EXPECT_TRUE(page->mainButton()->isEnabled());
    EXPECT_TRUE(onSignInPage());
}

TEST_F(SignInScreenTest, SigningInStoresTheSessionAndPopsAfterTheAutofillCommit) {
    registerElsewhere();
    auto page = open(false);
    fillForm(*page, "  ann@example.com ", password);
    page->passwordField()->edit()->setFocus();
    QTest::keyClick(page->passwordField()->edit(), Qt::Key_Return);
    EXPECT_TRUE(page->busy());
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return controller->state().status == AccountStatus::signedIn; }, 15000));
    EXPECT_EQ(controller->state().email, email);
    // The form lets go of the focus and waits half a second before it leaves.
    testing::processEvents();
    EXPECT_TRUE(onSignInPage());
    EXPECT_EQ(QApplication::focusWidget(), nullptr);
    clock.advance(499);
    testing::processEvents();
    EXPECT_TRUE(onSignInPage());
    clock.advance(1);
    testing::processEvents();
    EXPECT_EQ(destination(), Destination(LibraryScreenArgs{}));
    EXPECT_FALSE(page->busy());
}

TEST_F(SignInScreenTest, BusyKeepsASecondSubmissionOutButLeavesTheEyeUsable) {
    registerElsewhere();
    service.holdNext("POST", "/auth/login");
    auto page = open(false);
    fillForm(*page, email, password);
    page->mainButton()->click();
    page->mainButton()->click();
    QTest::keyClick(page->passwordField()->edit(), Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return service.heldCount() == 1; }, 15000));

    EXPECT_TRUE(page->mainButton()->isBusy());
    EXPECT_FALSE(page->mainButton()->isEnabled());
    EXPECT_FALSE(page->frame()->backButton()->isEnabled());
    EXPECT_FALSE(page->modeLink()->isEnabled());
    EXPECT_FALSE(page->forgotLink()->isEnabled());
    EXPECT_TRUE(page->emailField()->edit()->isReadOnly());
    EXPECT_TRUE(page->passwordField()->edit()->isReadOnly());
    EXPECT_EQ(page->passwordField()->edit()->echoMode(), QLineEdit::Password);
    ASSERT_TRUE(page->passwordField()->eyeButton()->isEnabled());
    page->passwordField()->eyeButton()->click();
    EXPECT_EQ(page->passwordField()->edit()->echoMode(), QLineEdit::Normal);
    page->frame()->backButton()->click();
    EXPECT_TRUE(onSignInPage());

    service.releaseHeld();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return controller->state().status == AccountStatus::signedIn; }, 15000));
    finishAutofillCommit();
    EXPECT_EQ(service.requestsTo("POST", "/auth/login").size(), 1);
    EXPECT_EQ(destination(), Destination(LibraryScreenArgs{}));
}

TEST_F(SignInScreenTest, ASignInThatEndsAfterThePageWasLeftNavigatesNowhere) {
    registerElsewhere();
    service.holdNext("POST", "/auth/login");
    auto page = open(false);
    fillForm(*page, email, password);
    page->mainButton()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return service.heldCount() == 1; }, 15000));
    page.reset();
    service.releaseHeld();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return controller->state().status == AccountStatus::signedIn; }, 15000));
    finishAutofillCommit();
    EXPECT_TRUE(onSignInPage());  // the controller's own effect (the session) stays
}

TEST_F(SignInScreenTest, ModeLinkSwitchesModesAndKeepsWhatWasTyped) {
    auto page = open(false);
    EXPECT_EQ(page->mainButton()->text(), texts::signIn);
    EXPECT_TRUE(page->forgotLink()->isVisibleTo(page.get()));
    fillForm(*page, "ann", "short");
    page->mainButton()->click();
    EXPECT_EQ(page->error(), texts::invalidSignInInput);

    page->modeLink()->click();
    EXPECT_TRUE(page->creating());
    EXPECT_EQ(page->error(), std::nullopt);
    EXPECT_EQ(page->mainButton()->text(), texts::createAccount);
    EXPECT_EQ(page->modeLink()->text(), texts::toSignIn);
    EXPECT_FALSE(page->forgotLink()->isVisibleTo(page.get()));
    EXPECT_EQ(page->emailField()->text(), "ann");
    EXPECT_EQ(page->passwordField()->text(), "short");

    page->modeLink()->click();
    page->forgotLink()->click();
    EXPECT_EQ(destination(), Destination(RecoverScreenArgs{}));
}

TEST_F(SignInScreenTest, CodeStepChecksOnlyTheCodesLength) {
    struct Case {
        QString code;
        QString line;
    };
    const Case cases[] = {
        {"12345", texts::enterSixDigitCode},
        {"1234567", texts::enterSixDigitCode},
        {"   ", texts::enterSixDigitCode},
        {"abcdef", texts::wrongCode},  // sent; the service finds it wrong
        {" 000000 ", texts::wrongCode},
    };
    auto page = atCodeStep();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code.toStdString());
        service.clearRequests();
        type(page->codeField(), c.code);
        page->codeButton()->click();
        ASSERT_TRUE(settle(*page));
        EXPECT_EQ(page->error(), c.line);
        EXPECT_EQ(service.requestsTo("POST", "/auth/register").size(), c.line == texts::wrongCode ? 1 : 0);
        EXPECT_TRUE(page->verifying());
    }
}

TEST_F(SignInScreenTest, VerificationAndRegistrationAnswersBecomeTheErrorLine) {
    struct Case {
        const char* name;
        const char* endpoint;
        ServiceAnswer answer;
        QString line;
    };
    const Case cases[] = {
        {"sending: no answer", "/auth/verify/start", cutShort(), texts::networkError},
        {"sending: too many", "/auth/verify/start", ServiceAnswer::json(429, R"({"error":"x"})"),
         texts::tooManyAttempts},
        {"sending: unavailable", "/auth/verify/start", ServiceAnswer::json(503, R"({"error":"x"})"),
         texts::verificationUnavailable},
        {"sending: 401 reads as a wrong password", "/auth/verify/start",
         ServiceAnswer::json(401, R"({"error":"nope"})"), texts::wrongCredentials},
        {"code: wrong", "/auth/register", ServiceAnswer::json(400, R"({"error":"invalid_code"})"),
         texts::wrongCode},
        {"code: 401 reads as the service said", "/auth/register",
         ServiceAnswer::json(401, R"({"error":"who"})"), "who"},
        {"code: no answer", "/auth/register", cutShort(), texts::networkError},
        {"code: too many", "/auth/register", ServiceAnswer::json(429, R"({"error":"x"})"),
         texts::tooManyAttempts},
        {"code: service text", "/auth/register", ServiceAnswer::json(500, R"({"error":"<p>odd</p>"})"),
         "<p>odd</p>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        service.scriptNext("POST", c.endpoint, c.answer);
        auto page = open(true);
        fillForm(*page, "bea@example.com", password);
        page->mainButton()->click();
        ASSERT_TRUE(settle(*page));
        if (QByteArray(c.endpoint) == "/auth/register") {
            ASSERT_TRUE(page->verifying());
            type(page->codeField(), AccountBook::emailCode);
            page->codeButton()->click();
            ASSERT_TRUE(settle(*page));
            EXPECT_TRUE(page->verifying());
        } else {
            EXPECT_FALSE(page->verifying());
        }
        EXPECT_EQ(page->error(), c.line);
        EXPECT_EQ(page->emailField()->text(), "bea@example.com");
        EXPECT_EQ(page->passwordField()->text(), password);
        EXPECT_EQ(controller->state().status, AccountStatus::signedOut);
        router()->pop();
    }
}

TEST_F(SignInScreenTest, AnAddressWithAnAccountTurnsThePageToSignInWithTheFieldsKept) {
    registerElsewhere();
    auto page = atCodeStep(email);
    type(page->codeField(), AccountBook::emailCode);
    page->codeButton()->click();
    ASSERT_TRUE(settle(*page));
    EXPECT_FALSE(page->verifying());
    EXPECT_FALSE(page->creating());
    EXPECT_EQ(page->error(), texts::emailRegistered);
    EXPECT_EQ(page->mainButton()->text(), texts::signIn);
    EXPECT_EQ(page->emailField()->text(), email);
    EXPECT_EQ(page->passwordField()->text(), password);

    page->mainButton()->click();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return controller->state().status == AccountStatus::signedIn; }, 15000));
    finishAutofillCommit();
    EXPECT_EQ(destination(), Destination(LibraryScreenArgs{}));
}

TEST_F(SignInScreenTest, SignUpReplacesThePageWithTheNewRecoveryKey) {
    auto page = atCodeStep();
    EXPECT_EQ(page->codeField()->text(), "");
    type(page->codeField(), QString(" ") + AccountBook::emailCode + " ");
    QTest::keyClick(page->codeField()->edit(), Qt::Key_Return);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return controller->state().status == AccountStatus::signedIn; }, 15000));
    finishAutofillCommit();

    const auto* args = destination().screen.as<RecoveryKeyScreenArgs>();
    ASSERT_NE(args, nullptr);
    EXPECT_EQ(args->flow, RecoveryKeyFlow::signup);
    EXPECT_EQ(decodeRecoveryKey(args->recoveryKey).size(), 32u);
    // Replaced, not pushed: under the key page is the library.
    ASSERT_EQ(router()->rootNavigator().pages().size(), 2u);
    EXPECT_TRUE(router()->rootNavigator().pages()[0].isShell());
    EXPECT_EQ(service.accounts().account("bea@example.com")->email, "bea@example.com");
}

TEST_F(SignInScreenTest, ResendCountsDownFromSixtySecondsAlsoAfterAFailedResend) {
    auto page = atCodeStep();
    const auto link = [&] { return page->resendLink(); };
    EXPECT_EQ(page->codeIntro(), texts::codeSentIntro("bea@example.com"));
    EXPECT_EQ(link()->text(), "Resend code (60s)");
    EXPECT_FALSE(link()->isEnabled());
    EXPECT_EQ(link()->tone(), AccountLink::Tone::muted);
    clock.advance(1000);
    EXPECT_EQ(link()->text(), "Resend code (59s)");
    clock.advance(58'000);
    EXPECT_EQ(link()->text(), "Resend code (1s)");
    EXPECT_FALSE(link()->isEnabled());
    clock.advance(1000);
    EXPECT_EQ(link()->text(), texts::resendCode);
    EXPECT_TRUE(link()->isEnabled());
    EXPECT_EQ(link()->tone(), AccountLink::Tone::accent);
    EXPECT_EQ(clock.activeTimerCount(), 0);

    // A refused resend shows why and waits out the countdown all the same.
    service.scriptNext("POST", "/auth/verify/start", ServiceAnswer::json(429, R"({"error":"x"})"));
    link()->click();
    EXPECT_EQ(page->error(), std::nullopt);
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->resendCooldown() == 60; }, 15000));
    EXPECT_EQ(page->error(), texts::tooManyAttempts);
    EXPECT_FALSE(link()->isEnabled());
    clock.advance(30'000);
    EXPECT_EQ(page->resendCooldown(), 30);

    // Another address: the countdown keeps running, and sending again starts it anew.
    page->differentEmailLink()->click();
    EXPECT_FALSE(page->verifying());
    EXPECT_EQ(page->error(), std::nullopt);
    clock.advance(5000);
    EXPECT_EQ(page->resendCooldown(), 25);
    type(page->codeField(), "999999");
    page->mainButton()->click();
    ASSERT_TRUE(settle(*page));
    EXPECT_TRUE(page->verifying());
    EXPECT_EQ(page->resendCooldown(), 60);
    EXPECT_EQ(page->codeField()->text(), "");  // emptied for the new code
    EXPECT_EQ(clock.activeTimerCount(), 1);
    EXPECT_EQ(service.requestsTo("POST", "/auth/verify/start").size(), 3);
}

TEST_F(SignInScreenTest, TheCountdownStopsWithThePage) {
    auto page = atCodeStep();
    EXPECT_EQ(clock.activeTimerCount(), 1);
    page.reset();
    EXPECT_EQ(clock.activeTimerCount(), 0);
    clock.advance(60'000);
}

}  // namespace
}  // namespace vellis
