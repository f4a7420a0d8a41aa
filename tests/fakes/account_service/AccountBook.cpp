#include "fakes/account_service/AccountBook.h"

#include <QDateTime>
#include <QUuid>

#include <initializer_list>

namespace vellis::testing {
namespace {

using Json = nlohmann::ordered_json;

constexpr qint64 kThirtyDays = 30 * 24 * 3600;

AccountBook::Answer error(int status, const char* code) {
    return {status, Json{{"error", code}}};
}

AccountBook::Answer ok() {
    return {200, Json::object()};
}

QString text(const Json& body, const char* key) {
    const auto found = body.find(key);
    return found != body.end() && found->is_string() ? QString::fromStdString(found->get<std::string>())
                                                     : QString();
}

bool hasTexts(const Json& body, std::initializer_list<const char*> keys) {
    if (!body.is_object()) return false;
    for (const char* key : keys) {
        const auto found = body.find(key);
        if (found == body.end() || !found->is_string()) return false;
    }
    return true;
}

QByteArray base64Url(const QByteArray& bytes) {
    return bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

// Header, claims and a signature-shaped tail; the service checks tokens by lookup, not signature.
QString jwt(const Json& claims, int serial) {
    const QByteArray header = base64Url(R"({"alg":"HS256","typ":"JWT"})");
    const QByteArray payload = base64Url(QByteArray::fromStdString(claims.dump()));
    const QByteArray signature = base64Url(QUuid::createUuid().toRfc4122() + QByteArray::number(serial));
    return QString::fromLatin1(header + '.' + payload + '.' + signature);
}

const char* const kRegistrationFields[] = {
    "email", "authHash", "kdfParamsJson", "protectedDek", "protectedDekRecovery", "recoveryAuthHash", "code"};

bool hasRegistrationFields(const Json& body) {
    if (!body.is_object()) return false;
    for (const char* key : kRegistrationFields) {
        if (!hasTexts(body, {key})) return false;
    }
    return true;
}

}  // namespace

AccountBook::AccountBook()
    : _nowSeconds([] { return QDateTime::currentSecsSinceEpoch(); }), _accessTokenLifetime(kThirtyDays) {}

qint64 AccountBook::now() const {
    return _nowSeconds();
}

bool AccountBook::serves(const QByteArray& method, const QByteArray& endpoint) {
    static const QSet<QByteArray> routes = {
        "POST /auth/verify/start", "POST /auth/register", "POST /auth/reset",    "POST /auth/login",
        "POST /auth/refresh",      "POST /auth/signout",  "POST /auth/password", "POST /auth/recover",
        "POST /auth/recovery-key", "GET /account",        "DELETE /account",     "GET /account/settings",
        "PUT /account/settings",   "POST /feedback",
    };
    return routes.contains(method + ' ' + endpoint);
}

AccountBook::Answer AccountBook::answer(const QByteArray& method, const QByteArray& endpoint,
                                        const QByteArray& authorization, const QByteArray& bodyBytes) {
    const Json body = bodyBytes.isEmpty()
                          ? Json::object()
                          : Json::parse(bodyBytes.constBegin(), bodyBytes.constEnd(), nullptr, false);
    if (!body.is_object()) return error(400, "invalid_request");
    const QByteArray route = method + ' ' + endpoint;

    if (route == "POST /auth/verify/start") return startVerification(body);
    if (route == "POST /auth/register") return registerAccount(body);
    if (route == "POST /auth/reset") return resetAccount(body);
    if (route == "POST /auth/login") return login(body);
    if (route == "POST /auth/refresh") return refresh(body);
    if (route == "POST /auth/signout") return signOut(body);
    if (route == "POST /auth/recover") return recover(body);

    Account* account = bearer(authorization);
    if (!account) return error(401, "unauthorized");
    if (route == "POST /auth/password") return changePassword(*account, body);
    if (route == "POST /auth/recovery-key") return updateRecoveryKey(*account, body);
    if (route == "GET /account")
        return {200, Json{{"email", account->email.toStdString()},
                          {"syncEpoch", account->syncEpoch.toStdString()}}};
    if (route == "DELETE /account") return deleteAccount(*account, body);
    if (route == "GET /account/settings")
        return {200, Json{{"settings", account->settings ? Json(account->settings->toStdString()) : Json()}}};
    if (route == "PUT /account/settings") return putSettings(*account, body);
    if (route == "POST /feedback") return submitFeedback(*account, body);
    return error(404, "not_found");
}

AccountBook::Answer AccountBook::startVerification(const Json& body) {
    if (!hasTexts(body, {"email"})) return error(400, "invalid_request");
    _verifying.insert(text(body, "email"));
    return ok();
}

AccountBook::Answer AccountBook::registerAccount(const Json& body) {
    if (!hasRegistrationFields(body)) return error(400, "invalid_request");
    const QString email = text(body, "email");
    if (findByEmail(email)) return error(409, "email_registered");
    if (!_verifying.contains(email) || text(body, "code") != QLatin1String(emailCode))
        return error(400, "invalid_code");
    _verifying.remove(email);
    Account& account = _accounts[_nextAccountId];
    account.id = _nextAccountId++;
    account.email = email;
    setKeys(account, body);
    account.syncEpoch = newSyncEpoch();
    return {200, issueSession(account)};
}

AccountBook::Answer AccountBook::resetAccount(const Json& body) {
    if (!hasRegistrationFields(body)) return error(400, "invalid_request");
    const QString email = text(body, "email");
    Account* account = findByEmail(email);
    if (!account) return error(404, "account_not_found");
    if (!_verifying.contains(email) || text(body, "code") != QLatin1String(emailCode))
        return error(400, "invalid_code");
    _verifying.remove(email);
    // The account starts anew: the old sessions end and its stored data goes.
    revokeSessions(email);
    setKeys(*account, body);
    account->settings.reset();
    account->syncEpoch = newSyncEpoch();
    return {200, issueSession(*account)};
}

AccountBook::Answer AccountBook::login(const Json& body) {
    if (!hasTexts(body, {"email", "authHash"})) return error(400, "invalid_request");
    const Account* account = findByEmail(text(body, "email"));
    if (!account || account->authHash != text(body, "authHash")) return error(401, "invalid_credentials");
    Json answer = issueSession(*account);
    answer["kdfParamsJson"] = account->kdfParamsJson.toStdString();
    answer["protectedDek"] = account->protectedDek.toStdString();
    answer["protectedDekRecovery"] = account->protectedDekRecovery.toStdString();
    return {200, answer};
}

AccountBook::Answer AccountBook::refresh(const Json& body) {
    if (!hasTexts(body, {"refreshToken"})) return error(400, "invalid_request");
    const auto found = _refreshTokens.find(text(body, "refreshToken"));
    if (found == _refreshTokens.end() || found->revoked || !_accounts.count(found->accountId))
        return error(401, "invalid_refresh_token");
    // Refresh tokens rotate: the one just used is spent.
    found->revoked = true;
    return {200, issueSession(_accounts.at(found->accountId))};
}

AccountBook::Answer AccountBook::signOut(const Json& body) {
    if (!hasTexts(body, {"refreshToken"})) return error(400, "invalid_request");
    const QString refreshToken = text(body, "refreshToken");
    if (auto found = _refreshTokens.find(refreshToken); found != _refreshTokens.end()) found->revoked = true;
    for (AccessToken& token : _accessTokens) {
        if (token.refreshToken == refreshToken) token.revoked = true;
    }
    return ok();
}

AccountBook::Answer AccountBook::recover(const Json& body) {
    if (!hasTexts(body, {"email", "recoveryAuthHash"})) return error(400, "invalid_request");
    const Account* account = findByEmail(text(body, "email"));
    if (!account) return error(401, "invalid_recovery_key");
    if (account->recoveryAuthHash.isEmpty()) return error(400, "no_recovery_key");
    if (account->recoveryAuthHash != text(body, "recoveryAuthHash"))
        return error(401, "invalid_recovery_key");
    Json answer = issueSession(*account);
    answer["kdfParamsJson"] = account->kdfParamsJson.toStdString();
    answer["protectedDekRecovery"] = account->protectedDekRecovery.toStdString();
    return {200, answer};
}

AccountBook::Answer AccountBook::changePassword(Account& account, const Json& body) {
    if (!hasTexts(body, {"newAuthHash", "newProtectedDek"})) return error(400, "invalid_request");
    account.authHash = text(body, "newAuthHash");
    account.protectedDek = text(body, "newProtectedDek");
    return {200, issueSession(account)};
}

AccountBook::Answer AccountBook::updateRecoveryKey(Account& account, const Json& body) {
    if (!hasTexts(body, {"recoveryAuthHash", "protectedDekRecovery"})) return error(400, "invalid_request");
    account.recoveryAuthHash = text(body, "recoveryAuthHash");
    account.protectedDekRecovery = text(body, "protectedDekRecovery");
    return ok();
}

AccountBook::Answer AccountBook::deleteAccount(Account& account, const Json& body) {
    if (!hasTexts(body, {"authHash"})) return error(400, "invalid_request");
    if (account.authHash != text(body, "authHash")) return error(403, "invalid_password");
    const int id = account.id;
    revokeSessions(account.email);
    _accounts.erase(id);
    return ok();
}

AccountBook::Answer AccountBook::putSettings(Account& account, const Json& body) {
    if (!hasTexts(body, {"settings"})) return error(400, "invalid_request");
    account.settings = text(body, "settings");
    return ok();
}

AccountBook::Answer AccountBook::submitFeedback(Account& account, const Json& body) {
    if (!hasTexts(body, {"category", "message"})) return error(400, "invalid_request");
    _feedback.append({account.email, body});
    return ok();
}

void AccountBook::revokeSessions(const QString& email) {
    const Account* account = findByEmail(email);
    if (!account) return;
    for (AccessToken& token : _accessTokens) {
        if (token.accountId == account->id) token.revoked = true;
    }
    for (RefreshToken& token : _refreshTokens) {
        if (token.accountId == account->id) token.revoked = true;
    }
}

void AccountBook::changeEmail(const QString& from, const QString& to) {
    if (Account* account = findByEmail(from)) account->email = to;
}

const AccountBook::Account* AccountBook::account(const QString& email) const {
    // As a service would, an address finds its account whatever its letter case and blanks.
    const QString wanted = email.trimmed().toLower();
    for (const auto& [id, account] : _accounts) {
        if (account.email.trimmed().toLower() == wanted) return &account;
    }
    return nullptr;
}

AccountBook::Account* AccountBook::findByEmail(const QString& email) {
    return const_cast<Account*>(std::as_const(*this).account(email));
}

AccountBook::Account* AccountBook::bearer(const QByteArray& authorization) {
    if (!authorization.startsWith("Bearer ")) return nullptr;
    const auto found = _accessTokens.constFind(QString::fromUtf8(authorization.mid(7)));
    if (found == _accessTokens.constEnd() || found->revoked) return nullptr;
    if (found->expiresAt && now() >= *found->expiresAt) return nullptr;
    const auto account = _accounts.find(found->accountId);
    return account == _accounts.end() ? nullptr : &account->second;
}

Json AccountBook::issueSession(const Account& account) {
    const QString refreshToken = QStringLiteral("refresh-%1-%2").arg(account.id).arg(++_issued);
    _refreshTokens.insert(refreshToken, {account.id});
    return Json{{"token", issueAccessToken(account.id, refreshToken).toStdString()},
                {"refreshToken", refreshToken.toStdString()},
                {"syncEpoch", account.syncEpoch.toStdString()}};
}

QString AccountBook::issueAccessToken(int accountId, const QString& refreshToken) {
    const int serial = ++_issued;
    const qint64 expiresAt = now() + _accessTokenLifetime;
    QString token;
    std::optional<qint64> expiry;
    switch (_tokenStyle) {
        case TokenStyle::jwt:
            token = jwt(Json{{"sub", accountId}, {"jti", serial}, {"exp", expiresAt}}, serial);
            expiry = expiresAt;
            break;
        case TokenStyle::jwtWithoutExpiry:
            token = jwt(Json{{"sub", accountId}, {"jti", serial}}, serial);
            break;
        case TokenStyle::opaque:
            token = QStringLiteral("opaque-access-%1").arg(serial);
            break;
    }
    _accessTokens.insert(token, {accountId, refreshToken, expiry});
    return token;
}

QString AccountBook::newSyncEpoch() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

void AccountBook::setKeys(Account& account, const Json& body) {
    account.authHash = text(body, "authHash");
    account.kdfParamsJson = text(body, "kdfParamsJson");
    account.protectedDek = text(body, "protectedDek");
    account.protectedDekRecovery = text(body, "protectedDekRecovery");
    account.recoveryAuthHash = text(body, "recoveryAuthHash");
}

}  // namespace vellis::testing
