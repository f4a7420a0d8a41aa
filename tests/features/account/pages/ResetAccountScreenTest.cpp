#include "features/account/pages/ResetAccountScreen.h"

#include "AccountPageFixture.h"
#include "core/sync/SyncStore.h"
#include "core/sync/crypto/RecoveryKey.h"
#include "features/account/AccountScreens.h"
#include "features/account/pages/AccountPageFrame.h"
#include "features/account/pages/AccountPageTexts.h"

#include <gtest/gtest.h>

namespace vellis {
namespace {

using testing::AccountBook;
using testing::ServiceAnswer;
namespace texts = accounttexts;

class ResetAccountScreenTest : public testing::AccountPageFixture {
protected:
    std::unique_ptr<ResetAccountScreen> open() {
        router()->push(RecoverScreenArgs{});
        router()->push(ResetAccountScreenArgs{});
        auto page = std::make_unique<ResetAccountScreen>(container(), environment);
        page->resize(700, 900);
        page->show();
        return page;
    }
    void fill(ResetAccountScreen& page, const QString& address, const QString& secret, bool ticked = true) {
        type(page.emailField(), address);
        type(page.passwordField(), secret);
        if (page.acknowledgement()->isChecked() != ticked) page.acknowledgement()->click();
    }
    std::unique_ptr<ResetAccountScreen> atCodeStep(const QString& address = email) {
        auto page = open();
        fill(*page, address, "brand new pw");
        page->sendButton()->click();
        EXPECT_TRUE(settle(*page));
        EXPECT_TRUE(page->verifying());
        return page;
    }
};

TEST_F(ResetAccountScreenTest, TheTickGatesSendingAndTheFormIsCheckedBeforeAnyRequest) {
    auto page = open();
    fill(*page, email, "brand new pw", false);
    EXPECT_FALSE(page->sendButton()->isEnabled());
    page->sendButton()->click();
    EXPECT_TRUE(service.requests().isEmpty());
    EXPECT_EQ(page->error(), std::nullopt);

    struct Case {
        QString address;
        QString secret;
    };
    const Case refused[] = {{"ann.example.com", "brand new pw"}, {email, "1234567"}, {"", ""}};
    page->acknowledgement()->click();
    EXPECT_TRUE(page->sendButton()->isEnabled());
    for (const Case& c : refused) {
        SCOPED_TRACE(c.secret.toStdString());
        fill(*page, c.address, c.secret);
        page->sendButton()->click();
        EXPECT_EQ(page->error(), texts::invalidResetInput);
        EXPECT_TRUE(service.requests().isEmpty());
    }
    // Enter in the e-mail and password fields sends nothing.
    fill(*page, email, "brand new pw");
    QTest::keyClick(page->passwordField()->edit(), Qt::Key_Return);
    QTest::keyClick(page->emailField()->edit(), Qt::Key_Return);
    EXPECT_FALSE(page->busy());
    EXPECT_TRUE(service.requests().isEmpty());
}

TEST_F(ResetAccountScreenTest, AnswersToEachStepBecomeTheErrorLine) {
    struct Case {
        const char* name;
        const char* endpoint;
        ServiceAnswer answer;
        QString line;
    };
    const Case cases[] = {
        {"send: no answer", "/auth/verify/start", cutShort(), texts::networkError},
        {"send: too many", "/auth/verify/start", ServiceAnswer::json(429, R"({"error":"x"})"),
         texts::tooManyAttempts},
        {"send: unavailable", "/auth/verify/start", ServiceAnswer::json(503, R"({"error":"x"})"),
         texts::verificationUnavailable},
        {"send: invalid_code is only the service's text here", "/auth/verify/start",
         ServiceAnswer::json(400, R"({"error":"invalid_code"})"), "invalid_code"},
        {"send: 404 is only the service's text here", "/auth/verify/start",
         ServiceAnswer::json(404, R"({"error":"gone"})"), "gone"},
        {"code: wrong", "/auth/reset", ServiceAnswer::json(400, R"({"error":"invalid_code"})"),
         texts::wrongCode},
        {"code: no such account", "/auth/reset", ServiceAnswer::json(404, R"({"error":"account_not_found"})"),
         texts::noAccountForEmail},
        {"code: no answer", "/auth/reset", cutShort(), texts::networkError},
        {"code: too many", "/auth/reset", ServiceAnswer::json(429, R"({"error":"x"})"),
         texts::tooManyAttempts},
        {"code: unavailable", "/auth/reset", ServiceAnswer::json(503, R"({"error":"x"})"),
         texts::verificationUnavailable},
        {"code: service text", "/auth/reset", ServiceAnswer::json(500, R"({"error":"<em>no</em>"})"),
         "<em>no</em>"},
        {"code: answer without its fields", "/auth/reset", ServiceAnswer::json(200, "{}"),
         texts::somethingWentWrong},
    };
    signUpHere();
    const SecretBytes dataKey = *controller->dek();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        service.scriptNext("POST", c.endpoint, c.answer);
        auto page = open();
        fill(*page, email, "brand new pw");
        page->sendButton()->click();
        ASSERT_TRUE(settle(*page));
        if (QByteArray(c.endpoint) == "/auth/reset") {
            ASSERT_TRUE(page->verifying());
            type(page->codeField(), AccountBook::emailCode);
            page->resetButton()->click();
            ASSERT_TRUE(settle(*page));
            EXPECT_TRUE(page->verifying());
        } else {
            EXPECT_FALSE(page->verifying());
        }
        EXPECT_EQ(page->error(), c.line);
        // A refused reset changes nothing on this device.
        EXPECT_EQ(*controller->dek(), dataKey);
        EXPECT_TRUE(destination().screen.is<ResetAccountScreenArgs>());
        router()->go(LibraryScreenArgs{});
    }
}

TEST_F(ResetAccountScreenTest, GoingBackKeepsTheCodeTheTickAndTheCountdown) {
    auto page = atCodeStep();
    EXPECT_EQ(page->codeIntro(), texts::resetCodeIntro(email));
    EXPECT_EQ(page->resendCooldown(), 60);
    type(page->codeField(), "12345");
    page->resetButton()->click();
    EXPECT_EQ(page->error(), texts::enterSixDigitCode);
    EXPECT_TRUE(service.requestsTo("POST", "/auth/reset").isEmpty());

    clock.advance(10'000);
    page->goBackLink()->click();
    EXPECT_FALSE(page->verifying());
    EXPECT_EQ(page->error(), std::nullopt);
    EXPECT_TRUE(page->acknowledgement()->isChecked());
    clock.advance(5000);
    EXPECT_EQ(page->resendCooldown(), 45);
    page->sendButton()->click();
    ASSERT_TRUE(settle(*page));
    EXPECT_TRUE(page->verifying());
    EXPECT_EQ(page->codeField()->text(), "12345");
    EXPECT_EQ(page->resendCooldown(), 60);

    clock.advance(60'000);
    EXPECT_EQ(page->resendLink()->text(), texts::resendCode);
    service.scriptNext("POST", "/auth/verify/start", ServiceAnswer::json(503, R"({"error":"x"})"));
    page->resendLink()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->resendCooldown() == 60; }, 15000));
    EXPECT_EQ(page->error(), texts::verificationUnavailable);
    EXPECT_EQ(page->resendLink()->text(), "Resend code (60s)");
}

TEST_F(ResetAccountScreenTest, AResetStartsTheAccountOverAndShowsTheNewKeyInTheResetFlow) {
    signUpHere();
    const auto* before = service.accounts().account(email);
    const QString oldEpoch = before->syncEpoch;
    service.syncLog().append(email, "device-a", "sealed changeset");
    SyncStore(*device.preferences).setLastPulledCursor(7);
    const SecretBytes oldKey = *controller->dek();

    auto page = atCodeStep();
    type(page->codeField(), AccountBook::emailCode);
    QTest::keyClick(page->codeField()->edit(), Qt::Key_Return);
    page->resetButton()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return controller->dek() && *controller->dek() != oldKey; }, 15000));
    finishAutofillCommit();

    EXPECT_EQ(service.requestsTo("POST", "/auth/reset").size(), 1);
    EXPECT_NE(service.accounts().account(email)->syncEpoch, oldEpoch);
    EXPECT_TRUE(service.syncLog().items(email).isEmpty());
    EXPECT_EQ(SyncStore(*device.preferences).lastPulledCursor(), 0);
    const auto* args = destination().screen.as<RecoveryKeyScreenArgs>();
    ASSERT_NE(args, nullptr);
    EXPECT_EQ(args->flow, RecoveryKeyFlow::reset);
    EXPECT_EQ(decodeRecoveryKey(args->recoveryKey).size(), 32u);
    // Replaced: the recover page is still under it.
    EXPECT_EQ(router()->rootNavigator().pages().size(), 3u);
    EXPECT_EQ(dataKeyElsewhere(email, "brand new pw"), *controller->dek());
}

}  // namespace
}  // namespace vellis
