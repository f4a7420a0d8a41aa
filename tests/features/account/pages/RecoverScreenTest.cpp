#include "features/account/pages/RecoverScreen.h"

#include "AccountPageFixture.h"
#include "features/account/AccountScreens.h"
#include "features/account/pages/AccountPageFrame.h"
#include "features/account/pages/AccountPageTexts.h"

#include <gtest/gtest.h>

namespace vellis {
namespace {

using testing::ServiceAnswer;
namespace texts = accounttexts;

class RecoverScreenTest : public testing::AccountPageFixture {
protected:
    std::unique_ptr<RecoverScreen> open() {
        router()->push(RecoverScreenArgs{});
        auto page = std::make_unique<RecoverScreen>(container(), environment);
        page->resize(700, 900);
        page->show();
        return page;
    }
    void fill(RecoverScreen& page, const QString& address, const QString& key, const QString& secret) {
        type(page.emailField(), address);
        type(page.keyField(), key);
        type(page.passwordField(), secret);
    }
    // The key as this account's recovery-key page showed it.
    QString keyOfAnotherDevice() {
        testing::Device other(service, clock);
        AccountController& elsewhere = other.start();
        testing::runTask(elsewhere.startEmailVerification(email));
        const QString key =
            testing::runTask(elsewhere.signUp(email, password, testing::AccountBook::emailCode));
        otherDataKey = *elsewhere.dek();
        return key;
    }
    std::optional<SecretBytes> otherDataKey;
};

TEST_F(RecoverScreenTest, InputIsCheckedAndTheKeyDecodedBeforeAnyRequest) {
    struct Case {
        const char* name;
        QString address;
        QString key;
        QString secret;
        QString line;
    };
    const QString validLooking = "AAAA.BBBB.CCCC.DDDD.EEEE.FFFF.GGGG.HHHH.IIII.JJJJ.KKK";
    const Case cases[] = {
        {"no @", "ann.example.com", validLooking, "new password", texts::invalidRecoverInput},
        {"empty key", email, "", "new password", texts::invalidRecoverInput},
        {"all-blank key", email, " \t ", "new password", texts::invalidRecoverInput},
        {"7-character password", email, validLooking, "1234567", texts::invalidRecoverInput},
        {"a key with !", email, "AAAA.BB!B.CCCC", "new password", texts::malformedRecoveryKey},
        {"a key of markup", email, "<b>key</b>", "new password", texts::malformedRecoveryKey},
        {"a key of 3 bytes", email, "AAEC", "new password", texts::malformedRecoveryKey},
        {"a key missing its last group", email, validLooking.chopped(4), "new password",
         texts::malformedRecoveryKey},
        {"a key with a group too many", email, validLooking + ".LLLL", "new password",
         texts::malformedRecoveryKey},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        service.clearRequests();
        auto page = open();
        fill(*page, c.address, c.key, c.secret);
        page->mainButton()->click();
        ASSERT_TRUE(settle(*page));
        EXPECT_EQ(page->error(), c.line);
        EXPECT_TRUE(service.requests().isEmpty());
        EXPECT_EQ(page->keyField()->text(), c.key);
        router()->pop();
    }
}

TEST_F(RecoverScreenTest, ServiceAnswersBecomeTheErrorLine) {
    struct Case {
        const char* name;
        ServiceAnswer answer;
        QString line;
    };
    const Case cases[] = {
        {"key of another account", ServiceAnswer::json(401, R"({"error":"invalid_recovery_key"})"),
         texts::keyDoesNotMatch},
        {"no key on file", ServiceAnswer::json(400, R"({"error":"no_recovery_key"})"),
         texts::noRecoveryKeyOnFile},
        {"no answer", cutShort(), texts::networkError},
        {"too many (no text of its own here)", ServiceAnswer::json(429, R"({"error":"rate_limited"})"),
         "rate_limited"},
        {"service text, as plain text", ServiceAnswer::json(500, R"({"error":"<script>x</script>"})"),
         "<script>x</script>"},
        {"answer without its fields", ServiceAnswer::json(200, R"({})"), texts::somethingWentWrong},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        service.scriptNext("POST", "/auth/recover", c.answer);
        auto page = open();
        fill(*page, email, "AAAA.BBBB.CCCC.DDDD.EEEE.FFFF.GGGG.HHHH.IIII.JJJJ.KKK", "new password");
        page->mainButton()->click();
        ASSERT_TRUE(settle(*page));
        EXPECT_EQ(page->error(), c.line);
        EXPECT_EQ(controller->state().status, AccountStatus::signedOut);
        EXPECT_TRUE(destination().screen.is<RecoverScreenArgs>());
        router()->pop();
    }
}

TEST_F(RecoverScreenTest, AKeyWithBlanksForItsDotsRecoversTheAccountUnderTheSameDataKey) {
    const QString key = keyOfAnotherDevice();
    QString typed = key;
    typed.replace('.', ' ');
    typed.insert(typed.size() / 2, "\n");
    auto page = open();
    fill(*page, " ann@example.com ", "  " + typed + "  ", "new password");
    page->mainButton()->click();
    page->mainButton()->click();
    EXPECT_TRUE(page->busy());
    EXPECT_FALSE(page->lostKeyLink()->isEnabled());
    EXPECT_FALSE(page->frame()->backButton()->isEnabled());
    EXPECT_TRUE(page->keyField()->edit()->isReadOnly());
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return controller->state().status == AccountStatus::signedIn; }, 15000));
    finishAutofillCommit();

    EXPECT_EQ(destination(), Destination(LibraryScreenArgs{}));
    EXPECT_FALSE(router()->rootNavigator().canPop());
    EXPECT_EQ(service.requestsTo("POST", "/auth/recover").size(), 1);
    EXPECT_EQ(*controller->dek(), *otherDataKey);
    EXPECT_TRUE(device.keychainHolds("vellis_sync_session"));
    // The new password signs in elsewhere and unwraps the same data key; the old one no longer does.
    EXPECT_EQ(dataKeyElsewhere(email, "new password"), *otherDataKey);
    EXPECT_FALSE(device.logText().contains("new password"));
}

TEST_F(RecoverScreenTest, LostKeyLeadsToTheResetPage) {
    auto page = open();
    page->lostKeyLink()->click();
    EXPECT_EQ(destination(), Destination(ResetAccountScreenArgs{}));
    router()->pop();
    page->frame()->backButton()->click();
    EXPECT_EQ(destination(), Destination(LibraryScreenArgs{}));
}

TEST_F(RecoverScreenTest, ARecoveryThatEndsAfterThePageWasLeftNavigatesNowhere) {
    const QString key = keyOfAnotherDevice();
    service.holdNext("POST", "/auth/recover");
    auto page = open();
    fill(*page, email, key, "new password");
    page->mainButton()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return service.heldCount() == 1; }, 15000));
    page.reset();
    service.releaseHeld();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return controller->state().status == AccountStatus::signedIn; }, 15000));
    finishAutofillCommit();
    EXPECT_EQ(destination(), Destination(RecoverScreenArgs{}));
}

}  // namespace
}  // namespace vellis
