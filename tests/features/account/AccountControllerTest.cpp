#include "core/sync/AccountController.h"

#include "core/sync/SyncStore.h"
#include "features/account/AccountDevices.h"
#include "features/account/providers/AccountProviders.h"
#include "features/notes/providers/NoteListProviders.h"

#include <QSettings>

#include <gtest/gtest.h>

namespace vellis {
namespace {

using testing::AccountBook;
using testing::AccountControllerTest;
using testing::Device;
using testing::runTask;

TEST_F(AccountControllerTest, SignInOnAnotherDeviceGetsTheSameDataKey) {
    AccountController& first = a.start();
    AccountController& second = b.start();
    EXPECT_EQ(first.state().status, AccountStatus::signedOut);

    const QString recoveryKey = signUp(first, "ann@example.com", "correct horse");
    EXPECT_FALSE(recoveryKey.isEmpty());
    EXPECT_EQ(first.state(), (AccountState{AccountStatus::signedIn, "ann@example.com"}));

    // A wrong password is refused and stores nothing.
    EXPECT_EQ(statusOf([&] { runTask(second.signIn("ann@example.com", "wrong horse")); }), 401);
    EXPECT_EQ(second.state().status, AccountStatus::signedOut);
    EXPECT_FALSE(b.keychainHolds("vellis_sync_session"));
    EXPECT_FALSE(b.keychainHolds("vellis_sync_dek"));
    EXPECT_FALSE(SyncStore::hasAccount(*b.preferences));

    runTask(second.signIn(" ANN@Example.com", "correct horse"));
    ASSERT_TRUE(second.dek().has_value());
    EXPECT_EQ(*second.dek(), *first.dek());
    EXPECT_TRUE(b.keychainHolds("vellis_sync_session"));
    EXPECT_TRUE(b.keychainHolds("vellis_sync_dek"));
    EXPECT_EQ(QSettings(b.folder.file("preferences.ini"), QSettings::IniFormat)
                  .value("vellis_sync_account")
                  .toString(),
              SyncStore::accountBinding("ann@example.com"));

    // Another start of B restores the session from its keychain.
    b.controller.reset();
    AccountController& restored = b.start();
    EXPECT_EQ(restored.state(), (AccountState{AccountStatus::signedIn, " ANN@Example.com"}));
    EXPECT_EQ(*restored.dek(), *first.dek());

    // Neither passwords nor tokens reach the event log.
    const QString logged = a.logText() + b.logText();
    EXPECT_TRUE(logged.contains("account.signin"));
    const QString dataKey = QString::fromLatin1(
        QByteArray(reinterpret_cast<const char*>(restored.dek()->data()), qsizetype(restored.dek()->size()))
            .toBase64());
    for (const QString& secret :
         {QString("correct horse"), QString("wrong horse"), *restored.token(), recoveryKey, dataKey})
        EXPECT_FALSE(logged.contains(secret)) << secret.toStdString();
}

TEST_F(AccountControllerTest, ConcurrentCallersShareOneRefresh) {
    service.accounts().setAccessTokenLifetime(119);  // inside the two-minute margin from the start
    AccountController& controller = a.start();
    signUp(controller, "ann@example.com", "pw");
    const QString old = *controller.token();
    service.clearRequests();

    auto both = [&]() -> QCoro::Task<QStringList> {
        QCoro::Task<QString> one = controller.freshToken();
        QCoro::Task<QString> two = controller.freshToken();
        const QString first = co_await one;
        const QString second = co_await two;
        co_return QStringList{first, second};
    };
    const QStringList tokens = runTask(both());
    EXPECT_EQ(service.requestsTo("POST", "/auth/refresh").size(), 1);
    EXPECT_EQ(tokens[0], tokens[1]);
    EXPECT_NE(tokens[0], old);
    EXPECT_EQ(*controller.token(), tokens[0]);
}

TEST_F(AccountControllerTest, TokensAreRefreshedOnlyWhenExpiringWithinTwoMinutes) {
    struct Case {
        const char* name;
        qint64 lifetimeSeconds;
        testing::AccountBook::TokenStyle style;
        bool refreshed;
    };
    const Case cases[] = {
        {"expires in 119 s", 119, testing::AccountBook::TokenStyle::jwt, true},
        {"expires in 121 s", 121, testing::AccountBook::TokenStyle::jwt, false},
        {"no readable expiry", 3600, testing::AccountBook::TokenStyle::jwtWithoutExpiry, true},
        {"not a token shape", 3600, testing::AccountBook::TokenStyle::opaque, true},
    };
    AccountController& controller = a.start();
    signUp(controller, "ann@example.com", "pw");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        service.accounts().setAccessTokenLifetime(c.lifetimeSeconds);
        service.accounts().setTokenStyle(c.style);
        runTask(controller.signIn("ann@example.com", "pw"));
        service.clearRequests();
        const QString token = runTask(controller.freshToken());
        EXPECT_EQ(service.requestsTo("POST", "/auth/refresh").size(), c.refreshed ? 1 : 0);
    }
}

TEST_F(AccountControllerTest, UnreachableServiceAnswersTheOldToken) {
    service.accounts().setAccessTokenLifetime(60);
    AccountController& controller = a.start();
    signUp(controller, "ann@example.com", "pw");
    const QString old = *controller.token();
    service.stop();
    EXPECT_EQ(runTask(controller.freshToken()), old);
    EXPECT_EQ(statusOf([&] { runTask(controller.getSettings()); }), 0);
    EXPECT_EQ(controller.state().status, AccountStatus::signedIn);
}

TEST_F(AccountControllerTest, RefusedRefreshEndsTheSessionButKeepsNotesAndBinding) {
    service.accounts().setAccessTokenLifetime(60);
    AccountController& controller = a.start();
    signUp(controller, "ann@example.com", "pw");
    SyncStore(*a.preferences).setLastPulledCursor(17);
    service.accounts().revokeSessions("ann@example.com");

    EXPECT_EQ(stateErrorOf([&] { runTask(controller.freshToken()); }), "session expired");
    EXPECT_EQ(controller.state().status, AccountStatus::signedOut);
    EXPECT_FALSE(a.keychainHolds("vellis_sync_session"));
    EXPECT_FALSE(a.keychainHolds("vellis_sync_dek"));
    EXPECT_FALSE(controller.dek().has_value());
    EXPECT_TRUE(SyncStore::hasAccount(*a.preferences));
    EXPECT_EQ(SyncStore(*a.preferences).lastPulledCursor(), 17);
    EXPECT_TRUE(a.logText().contains("account.session-expired"));
    EXPECT_EQ(stateErrorOf([&] { runTask(controller.freshToken()); }), "not signed in");
}

TEST_F(AccountControllerTest, InterruptedSignOutWithoutSessionResetsNotesWithoutAnyRequest) {
    a.preferences->write("vellis_signout_pending", true);
    SyncStore(*a.preferences).setLastPulledCursor(5);
    AccountController& controller = a.start();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !a.preferences->read("vellis_signout_pending"); }));

    EXPECT_EQ(controller.state().status, AccountStatus::signedOut);
    EXPECT_FALSE(a.preferences->read("vellis_signout_pending").has_value());
    EXPECT_EQ(SyncStore(*a.preferences).lastPulledCursor(), 0);
    const QList<Notebook> notebooks = runTask(a.container.future(notebooksProvider));
    ASSERT_EQ(notebooks.size(), 1);
    EXPECT_EQ(notebooks[0].name, "Notes");
    EXPECT_TRUE(service.requests().isEmpty());
    EXPECT_TRUE(a.logText().contains("account.heal interrupted sign-out"));
}

TEST_F(AccountControllerTest, TheEntryRestoresOverTheContainersKeychainPreferencesAndNotes) {
    a.preferences->write("vellis_signout_pending", true);
    runTask(a.secrets->items.write("vellis_sync_dek", QByteArray(32, 'k').toBase64()));
    const auto controller = a.container.read(accountControllerProvider);
    EXPECT_EQ(controller->state().status, AccountStatus::unknown);  // the restore has not begun yet
    EXPECT_TRUE(QTest::qWaitFor([&] { return !a.preferences->read("vellis_signout_pending"); }));
    EXPECT_EQ(controller->state().status, AccountStatus::signedOut);
    EXPECT_FALSE(a.keychainHolds("vellis_sync_dek"));
    const QList<Notebook> notebooks = runTask(a.container.future(notebooksProvider));
    ASSERT_EQ(notebooks.size(), 1);
    EXPECT_EQ(notebooks[0].name, "Notes");
}

TEST_F(AccountControllerTest, UnusableKeychainItemsStartSignedOutAndStayInPlace) {
    struct Case {
        const char* name;
        std::optional<QString> session;
        std::optional<QString> dek;
        bool keychainFails;
    };
    const QString session = R"({"token":"t","refreshToken":"r","email":"ann@example.com"})";
    const QString dek = QByteArray(32, 'k').toBase64();
    const Case cases[] = {
        {"session without its data key", session, std::nullopt, false},
        {"data key without a session", std::nullopt, dek, false},
        {"session that is not the stored JSON", QString("not json"), dek, false},
        {"session missing a field", QString(R"({"token":"t","email":"ann@example.com"})"), dek, false},
        {"data key that is not base64", session, QString("***"), false},
        {"data key of 16 bytes", session, QString(QByteArray(16, 'k').toBase64()), false},
        {"keychain that cannot be read", session, dek, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Device device(service, clock);
        if (c.session) runTask(device.secrets->items.write("vellis_sync_session", *c.session));
        if (c.dek) runTask(device.secrets->items.write("vellis_sync_dek", *c.dek));
        if (c.keychainFails) device.secrets->items.setFailure("locked");
        AccountController& controller = device.start();
        EXPECT_EQ(controller.state().status, AccountStatus::signedOut);
        EXPECT_FALSE(controller.token().has_value());
        device.secrets->items.clearFailure();
        EXPECT_EQ(device.keychainHolds("vellis_sync_session"), c.session.has_value());
        EXPECT_EQ(device.keychainHolds("vellis_sync_dek"), c.dek.has_value());
    }
    EXPECT_TRUE(service.requests().isEmpty());
}

// A host that takes the request and never answers, as a dead connection or a stuck service does:
// every account flow fails as a network error (status 0) once the stall limit has passed, and not
// before it.
TEST_F(AccountControllerTest, FlowsAgainstASilentServiceFailAsNetworkErrorsAtTheStallLimit) {
    a.timers = &clock;
    AccountController& controller = a.start();
    const QString recoveryKey = signUp(controller, "ann@example.com", "correct horse");
    runTask(controller.startEmailVerification("bea@example.com"));

    struct Case {
        const char* name;
        QByteArray endpoint;
        std::function<QCoro::Task<>()> call;
    };
    // The password change goes first, while the session it needs is held.
    const Case cases[] = {
        {"password change", "/auth/password", [&] { return controller.changePassword("new horse"); }},
        {"sign-in", "/auth/login", [&] { return controller.signIn("ann@example.com", "correct horse"); }},
        {"sign-up", "/auth/register",
         [&]() -> QCoro::Task<> {
             co_await controller.signUp("bea@example.com", "pw", AccountBook::emailCode);
         }},
        {"recovery", "/auth/recover",
         [&] { return controller.recover("ann@example.com", recoveryKey, "new horse"); }},
        {"e-mail verification", "/auth/verify/start",
         [&] { return controller.startEmailVerification("cid@example.com"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        service.holdNext("POST", c.endpoint);
        const qsizetype before = service.requests().size();
        bool ended = false;
        int status = -1;
        auto watch = [&](QCoro::Task<> call) -> QCoro::Task<> {
            try {
                co_await std::move(call);
            } catch (const SyncApiException& error) {
                status = error.statusCode();
            }
            ended = true;
        };
        QCoro::Task<> running = watch(c.call());
        ASSERT_TRUE(service.waitForRequests(before + 1));
        EXPECT_EQ(service.requests().back().endpoint(), c.endpoint);
        testing::processEvents();

        clock.advance(std::chrono::milliseconds(kServiceStallLimit).count() - 1);
        testing::processEvents();
        EXPECT_FALSE(ended) << "the call ended before the stall limit";
        clock.advance(1);
        EXPECT_TRUE(QTest::qWaitFor([&] { return ended; }, 5000));
        EXPECT_EQ(status, 0);
    }
    EXPECT_EQ(controller.state(), (AccountState{AccountStatus::signedIn, "ann@example.com"}));
}

}  // namespace
}  // namespace vellis
