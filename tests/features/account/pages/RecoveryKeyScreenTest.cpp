#include "features/account/pages/RecoveryKeyScreen.h"

#include "AccountPageFixture.h"
#include "core/sync/crypto/RecoveryKit.h"
#include "features/account/AccountPages.h"
#include "features/account/pages/AccountPageTexts.h"
#include "features/account/pages/KeyActionButton.h"
#include "features/account/pages/SignInScreen.h"
#include "features/settings/SettingsScreens.h"
#include "router/ScreenRegistry.h"

#include <QFile>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace vellis {
namespace {

using testing::AccountBook;
using testing::readFileBytes;
namespace texts = accounttexts;

const QString kKey = QStringLiteral("AbCd.EfGh.IjKl.MnOp.QrSt.UvWx.Yz01.2345.6789.-_Ab.CdE");

class RecoveryKeyScreenTest : public testing::AccountPageFixture {
protected:
    std::unique_ptr<RecoveryKeyScreen> open(RecoveryKeyScreenArgs args) {
        router()->push(args);
        auto page = std::make_unique<RecoveryKeyScreen>(container(), environment, args);
        page->resize(700, 900);
        page->show();
        return page;
    }
    testing::TempFolder folder;
};

TEST_F(RecoveryKeyScreenTest, ContinueFollowsTheTickAndLeadsWhereTheFlowSays) {
    struct Case {
        const char* name;
        RecoveryKeyFlow flow;
        QString intro;
        bool returnsToOpener;
    };
    const Case cases[] = {
        {"signup", RecoveryKeyFlow::signup, texts::recoveryKeyIntro, false},
        {"reset", RecoveryKeyFlow::reset, texts::recoveryKeyIntro, false},
        {"regenerate", RecoveryKeyFlow::regenerate, texts::regeneratedKeyIntro, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        router()->go(LibraryScreenArgs{});
        router()->push(SettingsPageScreenArgs{SettingsPane::account, false});
        auto page = open({kKey, c.flow});
        EXPECT_EQ(page->introText(), c.intro);
        EXPECT_EQ(page->shownKey(), kKey);

        EXPECT_FALSE(page->continueButton()->isEnabled());
        page->continueButton()->click();
        EXPECT_TRUE(destination().screen.is<RecoveryKeyScreenArgs>());
        page->confirmation()->click();
        EXPECT_TRUE(page->continueButton()->isEnabled());
        page->confirmation()->click();
        EXPECT_FALSE(page->continueButton()->isEnabled());
        page->confirmation()->click();

        page->continueButton()->click();
        if (c.returnsToOpener)
            EXPECT_EQ(destination(), Destination(SettingsPageScreenArgs{SettingsPane::account, false}));
        else
            EXPECT_EQ(destination(), Destination(LibraryScreenArgs{}));
        EXPECT_FALSE(router()->rootNavigator().canPop() && !c.returnsToOpener);
    }
}

TEST_F(RecoveryKeyScreenTest, WithoutAKeyTheBoxIsEmptyAndOnlyTheTickGatesContinue) {
    auto page = open({QString(), RecoveryKeyFlow::signup});
    EXPECT_EQ(page->shownKey(), "");
    EXPECT_FALSE(page->continueButton()->isEnabled());
    page->confirmation()->click();
    page->continueButton()->click();
    EXPECT_EQ(destination(), Destination(LibraryScreenArgs{}));
}

TEST_F(RecoveryKeyScreenTest, CopyingPutsTheKeyOnTheClipboardEachTime) {
    auto page = open({kKey, RecoveryKeyFlow::signup});
    EXPECT_EQ(page->copyButton()->shownLabel(), texts::copyToClipboard);
    page->copyButton()->click();
    EXPECT_FALSE(page->copied());  // the clipboard has not answered yet
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->copied(); }));
    EXPECT_EQ(page->copyButton()->shownLabel(), texts::copied);
    page->copyButton()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return clipboard.size() == 2; }));
    EXPECT_EQ(clipboard, (QStringList{kKey, kKey}));
    EXPECT_EQ(page->copyButton()->shownLabel(), texts::copied);
    EXPECT_FALSE(page->continueButton()->isEnabled());  // copying is no confirmation
}

TEST_F(RecoveryKeyScreenTest, ACopyThatEndsAfterThePageWentChangesNothing) {
    auto page = open({kKey, RecoveryKeyFlow::signup});
    page->copyButton()->click();
    page.reset();
    ASSERT_TRUE(QTest::qWaitFor([&] { return clipboard.size() == 1; }));
}

TEST_F(RecoveryKeyScreenTest, SavingTheKitWritesTheKeyOwnerOnlyAndCancellingChangesNothing) {
    auto page = open({kKey, RecoveryKeyFlow::signup});
    page->saveButton()->click();  // cancelled
    ASSERT_TRUE(QTest::qWaitFor([&] { return answeredSaveDialogs == 1; }));
    testing::processEvents();
    EXPECT_FALSE(page->kitSaved());
    EXPECT_EQ(page->saveButton()->shownLabel(), texts::saveRecoveryKit);

    savePath = folder.file("kit.txt");
    for (int round = 0; round < 2; ++round) {
        page->saveButton()->click();
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return QFile::exists(folder.file("kit.txt")) && page->kitSaved(); }));
        QFile::remove(folder.file("kit.txt"));
    }
    page->saveButton()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(folder.file("kit.txt")); }));
    EXPECT_EQ(proposedFileNames.last(), "vellis-recovery-kit.txt");
    EXPECT_EQ(page->saveButton()->shownLabel(), texts::saved);
    const QString kit = QString::fromUtf8(readFileBytes(folder.file("kit.txt")));
    EXPECT_TRUE(kit.contains(kKey));
    struct stat status{};
    ASSERT_EQ(::stat(QFile::encodeName(folder.file("kit.txt")).constData(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0600u);
}

// From the form to the saved kit: the key the service's code ends on is the key in the kit.
TEST_F(RecoveryKeyScreenTest, SignUpEndsOnTheKeyPageWhoseKitHoldsTheKeyAndTheAccount) {
    ScreenRegistry registry;
    registerAccountPages(registry, container(), environment);
    router()->push(SignInScreenArgs{true});
    std::unique_ptr<QWidget> built(registry.build(destination().screen));
    auto* signIn = qobject_cast<SignInScreen*>(built.get());
    ASSERT_NE(signIn, nullptr);
    type(signIn->emailField(), email);
    type(signIn->passwordField(), password);
    signIn->mainButton()->click();
    ASSERT_TRUE(settle(*signIn));
    type(signIn->codeField(), AccountBook::emailCode);
    signIn->codeButton()->click();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return controller->state().status == AccountStatus::signedIn; }, 15000));
    finishAutofillCommit();
    ASSERT_TRUE(destination().screen.is<RecoveryKeyScreenArgs>());
    const QString key = destination().screen.as<RecoveryKeyScreenArgs>()->recoveryKey;

    std::unique_ptr<QWidget> next(registry.build(destination().screen));
    auto* page = qobject_cast<RecoveryKeyScreen*>(next.get());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->shownKey(), key);
    savePath = folder.file("kit.txt");
    page->saveButton()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->kitSaved(); }));
    const QString kit = QString::fromUtf8(readFileBytes(folder.file("kit.txt")));
    EXPECT_TRUE(kit.contains(key));
    EXPECT_TRUE(kit.contains(email));
    EXPECT_FALSE(page->continueButton()->isEnabled());
    page->confirmation()->click();
    page->continueButton()->click();
    EXPECT_EQ(destination(), Destination(LibraryScreenArgs{}));
}

TEST_F(RecoveryKeyScreenTest, TheKitHasAnEmptyAccountLineWhenNoAccountIsKnown) {
    ASSERT_EQ(controller->state().status, AccountStatus::signedOut);
    auto page = open({kKey, RecoveryKeyFlow::regenerate});
    savePath = folder.file("kit.txt");
    page->saveButton()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->kitSaved(); }));
    const QString kit = QString::fromUtf8(readFileBytes(folder.file("kit.txt")));
    EXPECT_EQ(kit, buildRecoveryKitText(clock.nowLocal(), QString(), kKey));
}

}  // namespace
}  // namespace vellis
