#include "SyncApiFixture.h"

#include <QJsonDocument>
#include <QJsonObject>

using namespace vellis;
using namespace vellis::testing;

namespace {

// The claims of a JWT-shaped token; empty when it is not one.
QJsonObject claimsOf(const QString& token) {
    const QStringList parts = token.split(u'.');
    if (parts.size() != 3) return {};
    const QByteArray payload = QByteArray::fromBase64(parts[1].toLatin1(), QByteArray::Base64UrlEncoding);
    return QJsonDocument::fromJson(payload).object();
}

AccountRegistration registrationOf(const QString& email, const QString& authHash, const QString& code) {
    return {email,
            authHash,
            QStringLiteral(R"({"v":1})"),
            QStringLiteral("dek"),
            QStringLiteral("dek-rec"),
            QStringLiteral("rec-hash"),
            code};
}

const QString code = QString::fromLatin1(AccountBook::emailCode);

}  // namespace

// An account's life as two devices see it through their own clients on one service.
TEST_F(SyncApiTest, AccountFlowsAcrossTwoDevices) {
    SyncApi laptop(service.baseAddress());
    runTask(api->startEmailVerification("ana@example.com"));
    const SessionTokens created =
        runTask(api->registerAccount(registrationOf("ana@example.com", "h1", code)));
    EXPECT_FALSE(created.refreshToken.isEmpty());
    EXPECT_FALSE(created.syncEpoch.isEmpty());
    EXPECT_TRUE(claimsOf(created.token).contains("exp"));

    const LoginResult second = runTask(laptop.login("h1", "ana@example.com"));
    EXPECT_EQ(second.syncEpoch, created.syncEpoch);
    EXPECT_EQ(second.protectedDek, "dek");
    EXPECT_EQ(second.kdfParamsJson, R"({"v":1})");
    EXPECT_EQ(runTask(laptop.getAccount(second.token)),
              (AccountSummary{"ana@example.com", created.syncEpoch}));

    // Settings written by one device are read by the other.
    EXPECT_EQ(runTask(laptop.getSettings(second.token)), std::nullopt);
    runTask(api->putSettings("sealed-settings", created.token));
    EXPECT_EQ(runTask(laptop.getSettings(second.token)), std::optional<QString>("sealed-settings"));

    // A refresh token is spent by its use; signing out one device leaves the other signed in.
    const SessionTokens refreshed = runTask(api->refresh(created.refreshToken));
    EXPECT_EQ(serviceFailureOf(api->refresh(created.refreshToken)).statusCode(), 401);
    runTask(laptop.signOut(second.refreshToken));
    EXPECT_EQ(serviceFailureOf(laptop.getAccount(second.token)).statusCode(), 401);
    EXPECT_NO_THROW(runTask(api->getAccount(refreshed.token)));

    // A new password replaces the old one; a new recovery key replaces the old one.
    const SessionTokens afterChange = runTask(api->changePassword("h2", "dek2", refreshed.token));
    EXPECT_EQ(serviceFailureOf(laptop.login("h1", "ana@example.com")).statusCode(), 401);
    EXPECT_EQ(runTask(laptop.login("h2", "ana@example.com")).protectedDek, "dek2");
    runTask(api->updateRecoveryKey("dek-rec2", "rec-hash2", afterChange.token));
    EXPECT_EQ(serviceFailureOf(laptop.recover("ana@example.com", "rec-hash")).statusCode(), 401);
    EXPECT_EQ(runTask(laptop.recover("ana@example.com", "rec-hash2")).protectedDekRecovery, "dek-rec2");

    runTask(api->submitFeedback({"bug", "It broke", "1.0+57"}, afterChange.token));
    ASSERT_EQ(service.accounts().feedback().size(), 1);
    EXPECT_EQ(service.accounts().feedback().front().email, "ana@example.com");

    // Deleting needs the password; afterwards the account is gone for every device.
    const SyncApiException wrongPassword = serviceFailureOf(api->deleteAccount("h1", afterChange.token));
    EXPECT_EQ(wrongPassword.error(), "invalid_password");
    EXPECT_NE(wrongPassword.statusCode(), 401);
    runTask(api->deleteAccount("h2", afterChange.token));
    EXPECT_EQ(serviceFailureOf(laptop.login("h2", "ana@example.com")).statusCode(), 401);
}

// The refusals the account pages word by their text or status.
TEST_F(SyncApiTest, AccountRefusalsHaveFixedStatusesAndTexts) {
    const QString token = signUp("ana@example.com", "h1");
    runTask(api->startEmailVerification("bo@example.com"));
    const struct {
        const char* name;
        std::function<QCoro::Task<>()> call;
        int status;
        QString error;
    } cases[] = {
        {"register a taken e-mail",
         [&]() -> QCoro::Task<> {
             co_await api->registerAccount(registrationOf("ana@example.com", "h", code));
         },
         409, "email_registered"},
        {"register with a wrong code",
         [&]() -> QCoro::Task<> {
             co_await api->registerAccount(registrationOf("bo@example.com", "h", "000000"));
         },
         400, "invalid_code"},
        {"register without a started verification",
         [&]() -> QCoro::Task<> {
             co_await api->registerAccount(registrationOf("cy@example.com", "h", code));
         },
         400, "invalid_code"},
        {"reset an unknown account",
         [&]() -> QCoro::Task<> { co_await api->resetAccount(registrationOf("cy@example.com", "h", code)); },
         404, "account_not_found"},
        {"reset with a wrong code",
         [&]() -> QCoro::Task<> { co_await api->resetAccount(registrationOf("ana@example.com", "h", "1")); },
         400, "invalid_code"},
        {"login with a wrong password",
         [&]() -> QCoro::Task<> { co_await api->login("h9", "ana@example.com"); }, 401,
         "invalid_credentials"},
        {"recover with a wrong key",
         [&]() -> QCoro::Task<> { co_await api->recover("ana@example.com", "nope"); }, 401,
         "invalid_recovery_key"},
        {"delete with a wrong password", [&]() -> QCoro::Task<> { co_await api->deleteAccount("h9", token); },
         403, "invalid_password"},
        {"an unknown token", [&]() -> QCoro::Task<> { co_await api->getAccount("forged"); }, 401,
         "unauthorized"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const SyncApiException failure = serviceFailureOf(c.call());
        EXPECT_EQ(failure.statusCode(), c.status);
        EXPECT_EQ(failure.error(), c.error);
    }
}

// A reset starts the account anew: a new sync epoch, the old sessions and settings gone.
TEST_F(SyncApiTest, ResetStartsANewSyncEpochAndEndsOldSessions) {
    runTask(api->startEmailVerification("ana@example.com"));
    const SessionTokens first = runTask(api->registerAccount(registrationOf("ana@example.com", "h1", code)));
    runTask(api->putSettings("old", first.token));

    runTask(api->startEmailVerification("ana@example.com"));
    const SessionTokens reset = runTask(api->resetAccount(registrationOf("ana@example.com", "h2", code)));
    EXPECT_NE(reset.syncEpoch, first.syncEpoch);
    EXPECT_EQ(serviceFailureOf(api->getAccount(first.token)).statusCode(), 401);
    EXPECT_EQ(serviceFailureOf(api->refresh(first.refreshToken)).statusCode(), 401);
    EXPECT_EQ(runTask(api->getSettings(reset.token)), std::nullopt);
    EXPECT_EQ(runTask(api->login("h2", "ana@example.com")).syncEpoch, reset.syncEpoch);
}

// The hooks a session test shapes tokens with: lifetime, readability and revocation.
TEST_F(SyncApiTest, TokensFollowTheServiceClockAndHooks) {
    qint64 now = 1'700'000'000;
    service.accounts().setClock([&now] { return now; });
    service.accounts().setAccessTokenLifetime(300);
    const QString token = signUp("ana@example.com");
    EXPECT_EQ(claimsOf(token).value("exp").toInteger(), now + 300);
    now += 301;
    EXPECT_EQ(serviceFailureOf(api->getAccount(token)).statusCode(), 401);

    service.accounts().setTokenStyle(AccountBook::TokenStyle::jwtWithoutExpiry);
    const LoginResult noExpiry = runTask(api->login("auth-hash", "ana@example.com"));
    EXPECT_FALSE(claimsOf(noExpiry.token).isEmpty());
    EXPECT_FALSE(claimsOf(noExpiry.token).contains("exp"));
    service.accounts().setTokenStyle(AccountBook::TokenStyle::opaque);
    const LoginResult opaque = runTask(api->login("auth-hash", "ana@example.com"));
    EXPECT_TRUE(claimsOf(opaque.token).isEmpty());
    EXPECT_NO_THROW(runTask(api->getAccount(opaque.token)));

    service.accounts().revokeSessions("ana@example.com");
    EXPECT_EQ(serviceFailureOf(api->getAccount(opaque.token)).statusCode(), 401);
    EXPECT_EQ(serviceFailureOf(api->refresh(opaque.refreshToken)).statusCode(), 401);

    service.accounts().changeEmail("ana@example.com", "ana@new.example");
    const LoginResult renamed = runTask(api->login("auth-hash", "ana@new.example"));
    EXPECT_EQ(runTask(api->getAccount(renamed.token)).email, "ana@new.example");
}
