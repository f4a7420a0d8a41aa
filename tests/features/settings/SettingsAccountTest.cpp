#include "features/settings/account/SettingsAccountScreen.h"

#include "AccountSettingsFixture.h"
#include "QtPrinting.h"
#include "features/account/AccountScreens.h"
#include "features/settings/kit/SettingsHeader.h"
#include "features/settings/kit/SettingsRows.h"
#include "ui/widgets/Toast.h"

#include <gtest/gtest.h>

namespace vellis {
namespace {

using testing::AccountBook;
using testing::Device;
using testing::processEvents;
using testing::runTask;
using testing::ServiceAnswer;

QStringList shownRows(SettingsPage& page) {
    QStringList titles;
    for (QWidget* row : page.column()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (row->isHidden()) continue;
        if (auto* action = qobject_cast<SettingsActionRow*>(row)) titles << action->title();
        if (auto* info = qobject_cast<SettingsInfoRow*>(row)) titles << info->label();
        if (auto* label = qobject_cast<SettingsSectionLabel*>(row)) titles << label->text();
    }
    return titles;
}

template <class Args>
bool routerShows(testing::AccountSettingsFixture& fixture) {
    return fixture.router()->destination().screen.template is<Args>();
}

class SettingsAccountTest : public testing::AccountSettingsFixture {
protected:
    SettingsAccountScreen* open(bool inPane = false) {
        page = build<SettingsAccountScreen>(SettingsPane::account, inPane);
        return page;
    }

    SettingsAccountScreen* page = nullptr;
};

TEST_F(SettingsAccountTest, SignedOutOrUnknownShowsOnlySetUpSyncWhichCoversTheWindow) {
    ASSERT_EQ(account().state().status, AccountStatus::signedOut);
    for (const AccountStatus status : {AccountStatus::unknown, AccountStatus::signedOut}) {
        for (const bool inPane : {false, true}) {
            SCOPED_TRACE(QString("status %1, in pane %2").arg(int(status)).arg(inPane).toStdString());
            account().set(AccountState{status, {}});
            router()->go(LibraryScreenArgs{});
            open(inPane);
            EXPECT_EQ(page->header()->title(), "Account & Sync");
            EXPECT_EQ(shownRows(*page), (QStringList{"SYNC", "Set up sync"}));
            EXPECT_EQ(page->setUpRow()->tone(), TextTone::accent);
            EXPECT_EQ(page->setUpRow()->subtitle(),
                      "End-to-end-encrypted multi-device sync. Create an account or sign in.");
            page->setUpRow()->click();
            EXPECT_TRUE(routerShows<SignInScreenArgs>(*this));
            EXPECT_TRUE(panes().empty());
        }
    }
}

TEST_F(SettingsAccountTest, SignedInRowsFollowTheAccountAndTheSyncStatus) {
    open();
    signUp();
    EXPECT_EQ(shownRows(*page),
              (QStringList{"SYNC", "Account", "Sync now", "Change password", "Recovery key", "Sign out",
                           "AUDIO BACKUP", "Recordings", "DATA DELETION", "Delete account"}));
    EXPECT_EQ(page->accountRow()->value(), email);
    EXPECT_EQ(page->syncRow()->subtitle(), "Last synced just now.");
    EXPECT_EQ(page->syncRow()->tone(), TextTone::ink);
    EXPECT_EQ(page->recordingsRow()->value(), "Up to date");
    EXPECT_EQ(page->deleteRow()->tone(), TextTone::destructive);

    // No timer moves the text on; a page shown again reads the clock anew.
    clock.setNowMs(clock.nowMs() + 90'000);
    processEvents();
    EXPECT_EQ(page->syncRow()->subtitle(), "Last synced just now.");
    open();
    EXPECT_EQ(page->syncRow()->subtitle(), "Last synced 1m ago.");
    clock.setNowMs(clock.nowMs() + 25 * 3600'000LL);
    open();
    EXPECT_EQ(page->syncRow()->subtitle(), "Last synced 1d ago.");

    // A pass held at the service: the row says so while it runs.
    service.holdNext("GET", "/sync/pull");
    page->syncRow()->click();
    waitUntil([&] { return page->syncRow()->title() == "Syncing…"; });
    EXPECT_EQ(page->syncRow()->subtitle(), "Syncing your notes across your devices…");
    waitUntil([&] { return service.heldCount() == 1; });
    service.releaseHeld();
    waitUntil([&] { return page->syncRow()->title() == "Sync now"; });
    EXPECT_EQ(page->syncRow()->subtitle(), "Last synced just now.");

    // A failed pass: the title turns to the accent and the subtitle carries the error.
    service.scriptNext("GET", "/sync/pull",
                       ServiceAnswer::json(500, R"({"error":"The sync log is unavailable."})"));
    page->syncRow()->click();
    waitUntil([&] { return sync().state().phase == SyncPhase::error; });
    processEvents();
    EXPECT_EQ(page->syncRow()->tone(), TextTone::accent);
    EXPECT_EQ(page->syncRow()->title(), "Sync now");
    EXPECT_EQ(page->syncRow()->subtitle(), *sync().state().error);
    EXPECT_FALSE(page->syncRow()->subtitle().isEmpty());

    // Signed in without a known e-mail, the account row is empty.
    account().set(AccountState{AccountStatus::signedIn, {}});
    processEvents();
    EXPECT_EQ(page->accountRow()->value(), "");
}

TEST_F(SettingsAccountTest, ChangePasswordStacksInThePaneWhileDeleteAccountCoversTheWindow) {
    signUp();
    device.container.read(settingsPaneProvider)->open(SettingsPane::account);
    open(true);
    page->changePasswordRow()->click();
    waitUntil([&] { return panes().size() == 2; });
    EXPECT_EQ(panes(), (std::vector<SettingsPane>{SettingsPane::account, SettingsPane::changePassword}));
    EXPECT_TRUE(routerShows<LibraryScreenArgs>(*this));

    page->deleteRow()->click();
    EXPECT_TRUE(routerShows<DeleteAccountScreenArgs>(*this));
}

TEST_F(SettingsAccountTest, SigningOutWhenFullySyncedAsksOnceAndClearsTheDevice) {
    signUp();
    addNote("seven herons by the weir");
    open();
    page->signOutRow()->click();
    waitUntil([&] { return dialog() != nullptr; });
    EXPECT_EQ(dialog()->findChild<QAbstractButton*>("dialog-confirm")->text(), "Sign out");
    answer("dialog-confirm");
    waitUntil([&] { return account().state().status == AccountStatus::signedOut; });
    waitUntil([&] { return routerShows<LibraryScreenArgs>(*this) && !visibleToast().isEmpty(); });

    EXPECT_EQ(dialog(), nullptr) << "asked once";
    EXPECT_EQ(visibleToast(), "Signed out successfully. Sign in anytime to restore your notes.");
    EXPECT_EQ(notebookNames(), QStringList{"Notes"});
    // The note reached the account before the device was cleared.
    EXPECT_EQ(service.syncLog().items(email).size(), 2);
}

TEST_F(SettingsAccountTest, ASignOutThatCannotPushAsksAgainAndDecliningKeepsEverything) {
    signUp();
    addNote("seven herons by the weir");
    open();
    service.stop();
    page->signOutRow()->click();
    answer("dialog-confirm");
    waitUntil([&] { return dialog() != nullptr; });
    auto* confirm = dialog()->findChild<QAbstractButton*>("dialog-confirm");
    ASSERT_NE(confirm, nullptr);
    EXPECT_EQ(confirm->text(), "Sign out anyway");
    answer("dialog-cancel");

    EXPECT_EQ(account().state().status, AccountStatus::signedIn);
    EXPECT_TRUE(notebookNames().contains("Field notes"));
    EXPECT_TRUE(routerShows<LibraryScreenArgs>(*this));
    EXPECT_EQ(visibleToast(), "");
}

TEST_F(SettingsAccountTest, AcceptingTheSecondQuestionSignsOut) {
    signUp();
    addNote("seven herons by the weir");
    open();
    service.scriptNext("POST", "/sync/push", ServiceAnswer::json(503, R"({"error":"try later"})"));
    page->signOutRow()->click();
    answer("dialog-confirm");
    answer("dialog-confirm");
    waitUntil([&] { return account().state().status == AccountStatus::signedOut; });
    waitUntil([&] { return !visibleToast().isEmpty(); });
    EXPECT_EQ(notebookNames(), QStringList{"Notes"});
}

TEST_F(SettingsAccountTest, ANewRecoveryKeyOpensTheKeyPageWithoutEverLoggingIt) {
    const QString oldKey = signUp();
    open();
    page->recoveryKeyRow()->click();
    waitUntil([&] { return dialog() != nullptr; });
    EXPECT_EQ(dialog()->findChild<QAbstractButton*>("dialog-confirm")->text(), "Generate");
    answer("dialog-confirm");
    waitUntil([&] { return routerShows<RecoveryKeyScreenArgs>(*this); });
    const RecoveryKeyScreenArgs shown = *router()->destination().screen.as<RecoveryKeyScreenArgs>();
    EXPECT_EQ(shown.flow, RecoveryKeyFlow::regenerate);
    EXPECT_FALSE(shown.recoveryKey.isEmpty());
    EXPECT_NE(shown.recoveryKey, oldKey);
    EXPECT_FALSE(device.logText().contains(shown.recoveryKey));
}

TEST_F(SettingsAccountTest, ARefusedNewKeyShowsWhyAndTheOldKeyStillRecovers) {
    const struct {
        const char* name;
        ServiceAnswer answer;
        const char* toast;
    } cases[] = {
        {"service unreachable", ServiceAnswer::dropped(), "Network error. Check your connection."},
        {"service refuses", ServiceAnswer::json(500, R"({"error":"boom"})"),
         "Couldn’t generate a new key. Please try again."},
    };
    const QString oldKey = signUp();
    open();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Qt sends a request once more when its connection drops before any answer.
        service.scriptNext("POST", "/auth/recovery-key", c.answer, 3);
        page->recoveryKeyRow()->click();
        answer("dialog-confirm");
        waitUntil([&] { return visibleToast() == QString::fromUtf8(c.toast); });
        EXPECT_TRUE(routerShows<LibraryScreenArgs>(*this));
        service.clearScripts();
        clock.advance(kToastDefaultDurationMs + 1000);  // the toast goes
    }
    Device other(service, clock);
    runTask(other.start().recover(email, oldKey, "a new password"));
    EXPECT_EQ(*other.controller->dek(), *account().dek());
}

TEST_F(SettingsAccountTest, ANewKeyArrivingAfterThePageClosedIsNotShown) {
    signUp();
    open();
    service.holdNext("POST", "/auth/recovery-key");
    page->recoveryKeyRow()->click();
    answer("dialog-confirm");
    waitUntil([&] { return service.heldCount() == 1; });
    delete page;
    service.releaseHeld();
    QTest::qWait(100);
    EXPECT_TRUE(routerShows<LibraryScreenArgs>(*this));
}

}  // namespace
}  // namespace vellis
