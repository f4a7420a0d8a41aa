#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <nlohmann/json.hpp>

#include <functional>
#include <map>
#include <optional>

namespace vellis::testing {

// The account side of the loopback service: what a real service would keep for its accounts, with
// hooks that let a test shape tokens and sessions. Hashes and sealed keys are kept as the opaque
// texts they arrive as; nothing here checks cryptography.
class AccountBook {
public:
    // The code every verification e-mail "contains".
    static constexpr const char* emailCode = "314159";

    // How access tokens read to a client: JWT-shaped with an "exp" claim, JWT-shaped without
    // one, or opaque text that is no JWT at all.
    enum class TokenStyle { jwt, jwtWithoutExpiry, opaque };

    struct Account {
        int id = 0;
        QString email;
        QString authHash;
        QString kdfParamsJson;
        QString protectedDek;
        QString protectedDekRecovery;
        QString recoveryAuthHash;
        QString syncEpoch;
        std::optional<QString> settings;
    };

    struct Feedback {
        QString email;
        nlohmann::ordered_json fields;  // as the client sent them
    };

    struct Answer {
        int status;
        nlohmann::ordered_json body;
    };

    AccountBook();

    // Hooks. Time is in seconds since the epoch; tokens expire against it.
    void setClock(std::function<qint64()> nowSeconds) { _nowSeconds = std::move(nowSeconds); }
    void setAccessTokenLifetime(qint64 seconds) { _accessTokenLifetime = seconds; }
    void setTokenStyle(TokenStyle style) { _tokenStyle = style; }
    // Every access and refresh token issued to the account so far stops working.
    void revokeSessions(const QString& email);
    // The account is known under another e-mail from now on (as after a change made elsewhere).
    void changeEmail(const QString& from, const QString& to);

    // What the service holds.
    const Account* account(const QString& email) const;
    const QList<Feedback>& feedback() const { return _feedback; }
    bool verificationStarted(const QString& email) const { return _verifying.contains(email); }

    // Whether the book answers this endpoint, and its answer to one request.
    static bool serves(const QByteArray& method, const QByteArray& endpoint);
    Answer answer(const QByteArray& method, const QByteArray& endpoint, const QByteArray& authorization,
                  const QByteArray& body);

private:
    struct AccessToken {
        int accountId;
        QString refreshToken;
        std::optional<qint64> expiresAt;
        bool revoked = false;
    };
    struct RefreshToken {
        int accountId;
        bool revoked = false;
    };
    using Json = nlohmann::ordered_json;

    Answer startVerification(const Json& body);
    Answer registerAccount(const Json& body);
    Answer resetAccount(const Json& body);
    Answer login(const Json& body);
    Answer refresh(const Json& body);
    Answer signOut(const Json& body);
    Answer recover(const Json& body);
    Answer changePassword(Account& account, const Json& body);
    Answer updateRecoveryKey(Account& account, const Json& body);
    Answer deleteAccount(Account& account, const Json& body);
    Answer putSettings(Account& account, const Json& body);
    Answer submitFeedback(Account& account, const Json& body);

    Account* findByEmail(const QString& email);
    Account* bearer(const QByteArray& authorization);
    // A new refresh token and access token for the account, as the token answer's fields.
    Json issueSession(const Account& account);
    QString issueAccessToken(int accountId, const QString& refreshToken);
    QString newSyncEpoch();
    qint64 now() const;
    void setKeys(Account& account, const Json& body);

    std::function<qint64()> _nowSeconds;
    qint64 _accessTokenLifetime;
    TokenStyle _tokenStyle = TokenStyle::jwt;
    std::map<int, Account> _accounts;
    QHash<QString, AccessToken> _accessTokens;
    QHash<QString, RefreshToken> _refreshTokens;
    QSet<QString> _verifying;
    QList<Feedback> _feedback;
    int _nextAccountId = 1;
    int _issued = 0;
};

}  // namespace vellis::testing
