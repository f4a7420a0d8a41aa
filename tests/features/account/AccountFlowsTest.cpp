/*
 * Runs an account controller through recovery, password change, reset, sign-out and deletion
 * against a loopback account service, with devices a and b as two installations on that service.
 * Tests start a controller, drive its coroutines to their end with runTask, then compare its
 * state, token and data key with the device's keychain and preferences and with what the service
 * recorded. A restart is played by resetting a.controller and calling a.start() again, so the new
 * controller knows just what was stored. References to the old controller dangle after that, which
 * is why values needed later are copied first.
 */
#include "core/sync/AccountController.h"

#include "core/sync/SyncStore.h"
#include "core/sync/crypto/CryptoErrors.h"
#include "features/account/AccountDevices.h"
#include "features/notes/providers/NoteListProviders.h"

#include <QTimer>

#include <gtest/gtest.h>

namespace vellis {
namespace {

using testing::AccountBook;
using testing::AccountControllerTest;
using testing::Device;
using testing::runTask;

class AccountFlowsTest : public AccountControllerTest {
protected:
    // Waits on the provider's future, so the names are those loaded after the step under test, in
    // the provider's order.
    QStringList notebookNames(Device& device) {
        QStringList names;
        for (const Notebook& notebook : runTask(device.container.future(notebooksProvider)))
            names << notebook.name;
        return names;
    }
    // Signs in afresh on B and answers its data key.
    SecretBytes dataKeyOnB(const QString& password) {
        // A test may already have started B, as the recovery test does; its controller is then
        // reused and signs in over the session it holds.
        AccountController& controller = b.controller ? *b.controller : b.start();
        runTask(controller.signIn("ann@example.com", password));
        // A refused sign-in throws out of runTask before this line, so the key is dereferenced
        // only after a success.
        return *controller.dek();
    }
};

// Recovery on B gives the account a new password while the data key stays the one A made at
// sign-up.
TEST_F(AccountFlowsTest, RecoveryKeySetsANewPasswordOverTheSameDataKey) {
    AccountController& first = a.start();
    const QString recoveryKey = signUp(first, "ann@example.com", "old");
    AccountController& second = b.start();

    // A key that does not decode fails before any request.
    service.clearRequests();
    EXPECT_THROW(runTask(second.recover("ann@example.com", "not*a*key", "new")), RecoveryKeyFormatError);
    // A's sign-up used the same service, so without the clearing above its requests would be
    // counted here.
    EXPECT_TRUE(service.requests().isEmpty());

    // Blanks and grouping dots are the person's, not the key's.
    runTask(second.recover("ann@example.com", " " + recoveryKey + " ", "new"));
    EXPECT_EQ(second.state(), (AccountState{AccountStatus::signedIn, "ann@example.com"}));
    EXPECT_EQ(*second.dek(), *first.dek());
    // The stored session is the one the password change answered, and it works.
    const QList<testing::RecordedRequest> changes = service.requestsTo("POST", "/auth/password");
    // Asserted rather than expected, because the lines below index the first entry.
    ASSERT_EQ(changes.size(), 1);
    EXPECT_TRUE(changes[0].header("authorization").startsWith("Bearer "));
    // The change request carried a different token from the one B holds now: recovery first gained
    // a session, and the password change then replaced it. The settings call that follows proves
    // the later token valid, and it answers nullopt because no settings were ever put.
    EXPECT_NE(changes[0].header("authorization"), "Bearer " + second.token()->toUtf8());
    EXPECT_EQ(runTask(second.getSettings()), std::nullopt);

    // The refused sign-in must leave A's data key in place, since the next line still reads it for
    // the comparison.
    EXPECT_EQ(statusOf([&] { runTask(first.signIn("ann@example.com", "old")); }), 401);
    EXPECT_EQ(dataKeyOnB("new"), *first.dek());
}

TEST_F(AccountFlowsTest, ChangingThePasswordKeepsTheDataKeyAndRewritesTheSession) {
    AccountController& controller = a.start();
    EXPECT_EQ(stateErrorOf([&] { runTask(controller.changePassword("new")); }), "not signed in");
    signUp(controller, "ann@example.com", "old");
    // Key and token are copied because the controller that owns them is destroyed further down.
    const SecretBytes dataKey = *controller.dek();
    const QString oldToken = *controller.token();

    runTask(controller.changePassword("new"));
    const QString newToken = *controller.token();
    EXPECT_NE(newToken, oldToken);
    EXPECT_EQ(*controller.dek(), dataKey);
    // Dropping the controller leaves the stored session as the single source for the next start.
    // If the change had updated memory alone, the restart would come back with the old token.
    a.controller.reset();
    EXPECT_EQ(*a.start().token(), newToken);  // restored from the rewritten item
    EXPECT_EQ(dataKeyOnB("new"), dataKey);
}

// Replacing the recovery key leaves the data key alone; what changes is which recovery key leads
// to it.
TEST_F(AccountFlowsTest, ANewRecoveryKeyReplacesTheOldOne) {
    AccountController& controller = a.start();
    EXPECT_EQ(stateErrorOf([&] { runTask(controller.regenerateRecoveryKey()); }), "not signed in");
    const QString oldKey = signUp(controller, "ann@example.com", "pw");
    const QString newKey = runTask(controller.regenerateRecoveryKey());
    EXPECT_NE(newKey, oldKey);

    AccountController& second = b.start();
    // The old key is still well formed, so it passes the format check and is refused by the
    // service with 401, unlike the undecodable key in the first test, which causes no request.
    EXPECT_EQ(statusOf([&] { runTask(second.recover("ann@example.com", oldKey, "pw2")); }), 401);
    EXPECT_FALSE(b.keychainHolds("vellis_sync_session"));
    runTask(second.recover("ann@example.com", newKey, "pw2"));
    EXPECT_EQ(*second.dek(), *controller.dek());
}

TEST_F(AccountFlowsTest, ResetStartsTheAccountAnewWithFreshKeysAndWatermarks) {
    AccountController& controller = a.start();
    signUp(controller, "ann@example.com", "pw");
    const SecretBytes oldKey = *controller.dek();
    // Any cursor other than 0 would do; it makes the return to 0 after the reset visible.
    SyncStore(*a.preferences).setLastPulledCursor(30);

    // The reset is confirmed by an emailed code, so a verification has to be started before it.
    runTask(controller.startEmailVerification("ann@example.com"));
    const QString recoveryKey =
        runTask(controller.resetAccount("ann@example.com", "pw2", AccountBook::emailCode));
    EXPECT_FALSE(recoveryKey.isEmpty());
    EXPECT_NE(*controller.dek(), oldKey);
    EXPECT_EQ(SyncStore(*a.preferences).lastPulledCursor(), 0);
    // B knows nothing but the new password, so a matching key shows that the service holds the new
    // key material and not just A.
    EXPECT_EQ(dataKeyOnB("pw2"), *controller.dek());

    // A wrong code is refused and leaves the session as it was.
    const SecretBytes current = *controller.dek();
    EXPECT_EQ(statusOf([&] { runTask(controller.resetAccount("ann@example.com", "pw3", "000000")); }), 400);
    EXPECT_EQ(*controller.dek(), current);
}

TEST_F(AccountFlowsTest, SignOutWaitsForSyncThenResetsNotesAndKeepsTheBinding) {
    AccountController& controller = a.start();
    signUp(controller, "ann@example.com", "pw");
    SyncStore(*a.preferences).setLastPulledCursor(12);
    // Builds the repository up front, so the sign-out acts on one that is already in use.
    runTask(a.container.future(noteRepositoryProvider));

    // A sync pass that needs a moment to stop; the session must still be there while it does.
    QStringList seen;
    // The hook suspends for 20 ms before it looks. A sign-out that called it without awaiting it
    // would have cleared the keychain and the cursor by then, and the hook would record "session
    // gone" and "0".
    controller.addSessionEndingHook([&]() -> QCoro::Task<> {
        co_await testing::suspendFor(20);
        seen << (a.keychainHolds("vellis_sync_session") ? "session held" : "session gone");
        seen << QString::number(SyncStore(*a.preferences).lastPulledCursor());
    });
    runTask(controller.signOut());

    EXPECT_EQ(seen, (QStringList{"session held", "12"}));
    EXPECT_EQ(controller.state(), (AccountState{AccountStatus::signedOut, {}}));
    EXPECT_FALSE(a.keychainHolds("vellis_sync_session"));
    EXPECT_FALSE(a.keychainHolds("vellis_sync_dek"));
    // The cursor falls back to 0 while the account binding below survives: sign-out clears sync
    // progress, not the knowledge that this device had an account.
    EXPECT_EQ(SyncStore(*a.preferences).lastPulledCursor(), 0);
    EXPECT_TRUE(SyncStore::hasAccount(*a.preferences));
    // A flag left behind would make the next start carry out the sign-out again, as the
    // interrupted sign-out test shows.
    EXPECT_FALSE(a.preferences->read("vellis_signout_pending").has_value());
    EXPECT_EQ(notebookNames(a), QStringList{"Notes"});
    ASSERT_EQ(service.requestsTo("POST", "/auth/signout").size(), 1);
    // The request does not rest on an access token that might have run out by now.
    EXPECT_FALSE(service.requestsTo("POST", "/auth/signout")[0].hasHeader("authorization"));
    EXPECT_TRUE(a.logText().contains("account.signout"));
}

TEST_F(AccountFlowsTest, SignOutFinishesLocallyWhenTheServiceIsGone) {
    AccountController& controller = a.start();
    signUp(controller, "ann@example.com", "pw");
    service.stop();
    runTask(controller.signOut());
    EXPECT_EQ(controller.state().status, AccountStatus::signedOut);
    EXPECT_FALSE(a.keychainHolds("vellis_sync_session"));
}

// A stored session together with the pending flag is the state left by an app that ended midway
// through signing out.
TEST_F(AccountFlowsTest, InterruptedSignOutWithASessionSignsOutAtTheService) {
    AccountController& controller = a.start();
    signUp(controller, "ann@example.com", "pw");
    a.controller.reset();
    a.preferences->write("vellis_signout_pending", true);
    // Cleared so that the single sign-out request counted below belongs to the restart.
    service.clearRequests();

    AccountController& restarted = a.start();
    // Start-up finishes the sign-out in the background. The checks below run as soon as the flag
    // is gone, so state, request and keychain must be settled before it is cleared.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !a.preferences->read("vellis_signout_pending"); }));
    EXPECT_EQ(restarted.state().status, AccountStatus::signedOut);
    EXPECT_EQ(service.requestsTo("POST", "/auth/signout").size(), 1);
    EXPECT_FALSE(a.keychainHolds("vellis_sync_session"));
}

// Each case gets its own service and device, so a deleted account or a leftover scripted answer
// cannot reach the next one.
TEST_F(AccountFlowsTest, DeletingTheAccount) {
    using Service = testing::LoopbackAccountService;
    struct Case {
        const char* name;
        std::function<void(Service&)> arrange;
        QString password;
        int failure;  // the status passed on; 0 when the deletion completes
        bool accountKept;
    };
    const Case cases[] = {
        {"deleted", [](Service&) {}, "pw", 0, false},
        {"a refused token is renewed once and the deletion asked again",
         [](Service& s) {
             s.scriptNext("DELETE", "/account",
                          testing::ServiceAnswer::json(401, R"({"error":"unauthorized"})"));
         },
         "pw", 0, false},
        {"refused again after renewing: nothing is deleted and the session stays",
         [](Service& s) {
             // The count of 2 covers the first request and the one repeated after renewal. With
             // one scripted 401, as in the case above, the repeat reaches the real handler and the
             // deletion completes.
             s.scriptNext("DELETE", "/account",
                          testing::ServiceAnswer::json(401, R"({"error":"unauthorized"})"), 2);
         },
         "pw", 401, true},
        {"wrong password", [](Service&) {}, "nope", 403, true},
        {"service failure",
         [](Service& s) {
             s.scriptNext("DELETE", "/account", testing::ServiceAnswer::json(500, R"({"error":"boom"})"));
         },
         "pw", 500, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Service own;
        Device device(own, clock);
        AccountController& controller = device.start();
        runTask(controller.startEmailVerification("ann@example.com"));
        runTask(controller.signUp("ann@example.com", "pw", AccountBook::emailCode));
        c.arrange(own);

        // statusOf answers -1 when nothing was thrown, so a failure of 0 in the table is compared
        // as -1.
        EXPECT_EQ(statusOf([&] { runTask(controller.deleteAccount(c.password)); }),
                  c.failure ? c.failure : -1);
        EXPECT_EQ(controller.state().status, c.failure ? AccountStatus::signedIn : AccountStatus::signedOut);
        EXPECT_EQ(device.keychainHolds("vellis_sync_session"), c.failure != 0);
        // Holds for failures too: a flag that outlived a wrong password would sign the person out
        // at the next start.
        EXPECT_FALSE(device.preferences->read("vellis_signout_pending").has_value());
        EXPECT_EQ(own.accounts().account("ann@example.com") != nullptr, c.accountKept);
    }
}

// When the session cannot be renewed, this device is signed out but nothing is deleted: the account
// still exists.
TEST_F(AccountFlowsTest, DeletingWithASessionThatCannotBeRenewedDeletesNothing) {
    AccountController& controller = a.start();
    signUp(controller, "ann@example.com", "pw");
    // Revoking makes the deletion request fail and the renewal after it fail as well.
    service.accounts().revokeSessions("ann@example.com");
    EXPECT_EQ(stateErrorOf([&] { runTask(controller.deleteAccount("pw")); }), "session expired");
    EXPECT_NE(service.accounts().account("ann@example.com"), nullptr);
    // Without a new token there is nothing to repeat the request with, so it is sent once, not
    // twice as in the renewal cases.
    EXPECT_EQ(service.requestsTo("DELETE", "/account").size(), 1);
    EXPECT_FALSE(a.preferences->read("vellis_signout_pending").has_value());
    EXPECT_EQ(controller.state().status, AccountStatus::signedOut);
}

TEST_F(AccountFlowsTest, RestoredSessionFollowsAnEmailChangedElsewhere) {
    AccountController& controller = a.start();
    signUp(controller, "ann@example.com", "pw");
    a.controller.reset();
    // Changed while no controller runs, so the restart begins with the old address from its stored
    // session.
    service.accounts().changeEmail("ann@example.com", "ann@example.org");

    AccountController& restarted = a.start();
    EXPECT_TRUE(QTest::qWaitFor([&] { return restarted.state().email == "ann@example.org"; }));
    EXPECT_EQ(restarted.state(), (AccountState{AccountStatus::signedIn, "ann@example.org"}));
    a.controller.reset();
    // Read at once, without waiting for the service, so the new address must have been written to
    // the stored session.
    EXPECT_EQ(a.start().state().email, "ann@example.org");
}

TEST_F(AccountFlowsTest, AKeychainThatRefusesTheSessionKeepsNoHalfSession) {
    AccountController& controller = a.start();
    runTask(controller.startEmailVerification("ann@example.com"));
    runTask(controller.signUp("ann@example.com", "pw", AccountBook::emailCode));
    AccountController& second = b.start();
    b.secrets->refusedWrite = "vellis_sync_session";
    EXPECT_THROW(runTask(second.signIn("ann@example.com", "pw")), AccountKeychainError);
    EXPECT_EQ(second.state().status, AccountStatus::signedOut);
    EXPECT_FALSE(second.token().has_value());
    // Just the session item is refused, yet the data key must not stay behind without a session to
    // belong to.
    EXPECT_FALSE(b.keychainHolds("vellis_sync_dek"));
    EXPECT_FALSE(b.keychainHolds("vellis_sync_session"));
}

TEST_F(AccountFlowsTest, SettingsAndFeedbackTravelWithAFreshToken) {
    AccountController& controller = a.start();
    EXPECT_EQ(stateErrorOf([&] { runTask(controller.getSettings()); }), "not signed in");
    signUp(controller, "ann@example.com", "pw");
    runTask(controller.putSettings("sealed-settings"));
    EXPECT_EQ(runTask(controller.getSettings()), std::optional<QString>("sealed-settings"));
    runTask(controller.submitFeedback({"bug", "it broke", std::nullopt, std::nullopt, std::nullopt}));
    ASSERT_EQ(service.accounts().feedback().size(), 1);
    // None of the five values submitted is an address, so the one recorded comes from the
    // signed-in account.
    EXPECT_EQ(service.accounts().feedback()[0].email, "ann@example.com");
}

}  // namespace
}  // namespace vellis
