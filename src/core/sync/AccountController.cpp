#include "core/sync/AccountController.h"

#include "base/framework/RunDetached.h"
#include "core/data/notes/SyncHousekeeping.h"
#include "core/sync/SyncStore.h"
#include "core/sync/crypto/CryptoErrors.h"
#include "core/sync/crypto/JwtExpiry.h"
#include "core/sync/crypto/KdfParams.h"
#include "core/sync/crypto/RecoveryKey.h"
#include "core/sync/crypto/SyncCrypto.h"

#include <QPromise>
#include <QTimer>

#include <QCoro/QCoroFuture>

#include <nlohmann/json.hpp>

namespace vellis {

namespace {

const QString notSignedIn = QStringLiteral("not signed in");

QString base64Of(const SecretBytes& bytes) {
    QByteArray raw(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
    const QString text = QString::fromLatin1(raw.toBase64());
    wipe(raw);
    return text;
}

QString base64Of(const QByteArray& bytes) {
    return QString::fromLatin1(bytes.toBase64());
}

// Strict standard base64; nothing for text that is not.
std::optional<QByteArray> fromBase64(const QString& text) {
    auto decoded = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) return std::nullopt;
    return std::move(decoded.decoded);
}

// A sealed key from the service, opened; a wrong key or damaged blob throws CryptoError.
SecretBytes openSealedKey(const QString& sealed, const SecretBytes& key) {
    const std::optional<QByteArray> blob = fromBase64(sealed);
    if (!blob) throw SyncApiFormatError(QStringLiteral("the sealed key is not base64"));
    SecretBytes opened = SyncCrypto::decrypt(*blob, key);
    if (opened.size() != SyncCrypto::keyLength)
        throw CryptoArgumentError(QStringLiteral("the data key is not 32 bytes"));
    return opened;
}

QString sealKey(const SecretBytes& key, const SecretBytes& dataKey) {
    return base64Of(SyncCrypto::encrypt(key, std::span<const std::uint8_t>(dataKey)));
}

SyncApiOptions accountCallOptions(const AccountController::Services& services) {
    SyncApiOptions options;
    options.transferTimeout = services.stallLimit;
    options.timers = services.timers;
    return options;
}

}  // namespace

AccountController::AccountController(Services services)
    : _services(std::move(services)),
      _api(std::make_unique<SyncApi>(_services.baseAddress, accountCallOptions(_services))) {}

AccountController::~AccountController() {
    *_alive = false;
}

void AccountController::start() {
    // The restore begins once the builder has returned; a state set before then wins over it.
    QTimer::singleShot(0, this, [this, generation = _sessionGeneration] {
        runDetached(hydrate(generation), *_services.log);
    });
}

void AccountController::close() {
    _api->close();
}

void AccountController::set(AccountState state) {
    ++_sessionGeneration;
    setState(std::move(state));
}

int AccountController::addSessionEndingHook(SessionEndingHook hook) {
    const int handle = _nextHook++;
    _sessionEndingHooks.emplace(handle, std::move(hook));
    return handle;
}

void AccountController::removeSessionEndingHook(int handle) {
    _sessionEndingHooks.erase(handle);
}

// --- Restoring at start ---

QCoro::Task<> AccountController::hydrate(quint64 generation) {
    const std::weak_ptr<bool> alive = _alive;
    auto outdated = [&] { return alive.expired() || generation != _sessionGeneration; };

    if (_services.preferences->value(prefs::signOutPending).toBool()) {
        _services.log->log(QStringLiteral("account.heal"), QStringLiteral("interrupted sign-out"));
        const SecretRead session = co_await _services.secrets->read(QString::fromLatin1(sessionItem));
        if (outdated()) co_return;
        if (session.status == SecretStatus::Error) {
            // Whether a session is there is unknown: leave everything for the next start.
            setState({AccountStatus::signedOut, {}});
            co_return;
        }
        if (session.status == SecretStatus::NotFound) {
            co_await completeSignOut();
            co_return;
        }
        const auto json = nlohmann::json::parse(session.value.toStdString(), nullptr, false);
        if (json.is_object() && json.contains("refreshToken") && json["refreshToken"].is_string())
            _refreshToken = QString::fromStdString(json["refreshToken"].get<std::string>());
        co_await signOut();
        co_return;
    }

    const SecretRead sessionRead = co_await _services.secrets->read(QString::fromLatin1(sessionItem));
    if (outdated()) co_return;
    if (sessionRead.status != SecretStatus::Ok) {
        setState({AccountStatus::signedOut, {}});
        co_return;
    }
    const SecretRead dekRead = co_await _services.secrets->read(QString::fromLatin1(dataKeyItem));
    if (outdated()) co_return;
    if (dekRead.status != SecretStatus::Ok) {
        setState({AccountStatus::signedOut, {}});
        co_return;
    }

    // Items this program did not write (or wrote in part) restore nothing and are left alone.
    const auto json = nlohmann::json::parse(sessionRead.value.toStdString(), nullptr, false);
    const bool sessionReadable = json.is_object() && json.contains("token") && json["token"].is_string() &&
                                 json.contains("refreshToken") && json["refreshToken"].is_string() &&
                                 json.contains("email") && json["email"].is_string();
    const std::optional<QByteArray> dekBytes = fromBase64(dekRead.value);
    if (!sessionReadable || !dekBytes || dekBytes->size() != qsizetype(SyncCrypto::keyLength)) {
        setState({AccountStatus::signedOut, {}});
        co_return;
    }
    _token = QString::fromStdString(json["token"].get<std::string>());
    _refreshToken = QString::fromStdString(json["refreshToken"].get<std::string>());
    _dek = SecretBytes(dekBytes->begin(), dekBytes->end());
    ++_sessionGeneration;
    setState({AccountStatus::signedIn, QString::fromStdString(json["email"].get<std::string>())});
    runDetached(refreshAccount(), *_services.log);
}

// The service may know the account under another e-mail by now. Every failure is ignored.
QCoro::Task<> AccountController::refreshAccount() {
    const std::weak_ptr<bool> alive = _alive;
    try {
        if (!_token) co_return;
        const quint64 generation = _sessionGeneration;
        const QString token = co_await freshToken();
        if (alive.expired() || generation != _sessionGeneration) co_return;
        const AccountSummary account = co_await _api->getAccount(token);
        if (alive.expired() || generation != _sessionGeneration) co_return;
        if (account.email == state().email) co_return;
        co_await writeSession({_token.value_or(QString()), _refreshToken.value_or(QString()), account.email});
        if (alive.expired() || generation != _sessionGeneration) co_return;
        setState({AccountStatus::signedIn, account.email});
    } catch (const VellisError&) {
        // Ignored by design: the session and the e-mail stay as they were.
    }
}

// --- Tokens ---

bool AccountController::expiringSoon(const QString& token) const {
    const std::optional<QDateTime> expiry = jwtExpiry(token);
    if (!expiry) return true;
    return _services.clock->nowMs() + refreshMarginMs > expiry->toMSecsSinceEpoch();
}

QCoro::Task<QString> AccountController::freshToken() {
    if (!_token) throw AccountStateError(notSignedIn);
    const QString current = *_token;
    if (!expiringSoon(current)) co_return current;
    std::optional<QString> refreshed;
    try {
        refreshed = co_await sharedRefresh();
    } catch (const SyncApiException&) {
        // Unreachable or refusing for another reason: the caller's own request will say so.
    }
    co_return refreshed.value_or(current);
}

QCoro::Task<QString> AccountController::sharedRefresh() {
    if (_refreshFlight) {
        QFuture<QString> running = _refreshFlight->future();
        const QString token = co_await running;
        co_return token;
    }
    auto flight = std::make_shared<QPromise<QString>>();
    flight->start();
    _refreshFlight = flight;
    const std::weak_ptr<bool> alive = _alive;
    std::exception_ptr failure;
    QString token;
    try {
        token = co_await refreshOnce();
    } catch (const std::exception&) {
        failure = std::current_exception();  // every caller sharing this refresh sees it
    }
    if (!alive.expired() && _refreshFlight == flight) _refreshFlight.reset();
    if (failure) {
        flight->setException(failure);
        flight->finish();
        std::rethrow_exception(failure);
    }
    flight->addResult(token);
    flight->finish();
    co_return token;
}

QCoro::Task<QString> AccountController::refreshOnce() {
    if (!_refreshToken || _refreshToken->isEmpty() || state().email.isEmpty())
        throw AccountStateError(notSignedIn);
    const std::weak_ptr<bool> alive = _alive;
    const quint64 generation = _sessionGeneration;
    const QString email = state().email;
    std::optional<SessionTokens> tokens;
    bool refused = false;
    try {
        tokens = co_await _api->refresh(*_refreshToken);
    } catch (const SyncApiException& error) {
        if (error.statusCode() != 401) throw;
        refused = true;
    }
    if (alive.expired() || generation != _sessionGeneration) throw AccountStateError(notSignedIn);
    if (refused) {
        co_await expireSession();
        throw AccountStateError(QStringLiteral("session expired"));
    }
    _token = tokens->token;
    _refreshToken = tokens->refreshToken;
    co_await writeSession({tokens->token, tokens->refreshToken, email});
    co_return QString(tokens->token);
}

QCoro::Task<> AccountController::expireSession() {
    _services.log->log(QStringLiteral("account.session-expired"));
    bool removed = true;
    try {
        co_await removeSessionItems();
    } catch (const AccountKeychainError&) {
        removed = false;
    }
    // The session is over whether or not the keychain let go of it.
    forgetSession();
    setState({AccountStatus::signedOut, {}});
    if (!removed) throw AccountKeychainError(QStringLiteral("could not delete the session"));
}

// --- Session items ---

QCoro::Task<> AccountController::writeSession(Session session) {
    nlohmann::ordered_json json;
    json["token"] = session.token.toStdString();
    json["refreshToken"] = session.refreshToken.toStdString();
    json["email"] = session.email.toStdString();
    const SecretStatus status = co_await _services.secrets->write(QString::fromLatin1(sessionItem),
                                                                  QString::fromStdString(json.dump()));
    if (status != SecretStatus::Ok) throw AccountKeychainError(QStringLiteral("could not store the session"));
}

QCoro::Task<> AccountController::removeSessionItems() {
    const SecretStatus session = co_await _services.secrets->remove(QString::fromLatin1(sessionItem));
    const SecretStatus dek = co_await _services.secrets->remove(QString::fromLatin1(dataKeyItem));
    if (session == SecretStatus::Error || dek == SecretStatus::Error)
        throw AccountKeychainError(QStringLiteral("could not delete the session"));
}

void AccountController::forgetSession() {
    ++_sessionGeneration;
    _token.reset();
    _refreshToken.reset();
    _dek.reset();
}

void AccountController::setSignOutPending(bool pending) {
    const bool written = pending ? _services.preferences->set(prefs::signOutPending, true)
                                 : _services.preferences->remove(prefs::signOutPending);
    if (!written) throw PreferencesError(QStringLiteral("could not store the sign-out flag"));
}

QCoro::Task<> AccountController::persist(SecretBytes dek, QString email, QString syncEpoch,
                                         QString refreshToken, QString token) {
    SyncStore::adoptAccount(*_services.preferences, email, syncEpoch);
    const SecretStatus dekStatus =
        co_await _services.secrets->write(QString::fromLatin1(dataKeyItem), base64Of(dek));
    if (dekStatus != SecretStatus::Ok)
        throw AccountKeychainError(QStringLiteral("could not store the data key"));
    bool sessionStored = true;
    try {
        co_await writeSession({token, refreshToken, email});
    } catch (const AccountKeychainError&) {
        sessionStored = false;
    }
    if (!sessionStored) {
        // A data key without its session would restore nothing; take it out again.
        co_await _services.secrets->remove(QString::fromLatin1(dataKeyItem));
        throw AccountKeychainError(QStringLiteral("could not store the session"));
    }
    ++_sessionGeneration;
    _token = token;
    _refreshToken = refreshToken;
    _dek = std::move(dek);
    setState({AccountStatus::signedIn, email});
}

QString AccountController::requireEmail() const {
    if (state().status != AccountStatus::signedIn || state().email.isEmpty())
        throw AccountStateError(notSignedIn);
    return state().email;
}

// --- Flows ---

QCoro::Task<> AccountController::startEmailVerification(QString email) {
    co_await _api->startEmailVerification(email);
}

QCoro::Task<QString> AccountController::signUp(QString email, QString password, QString code) {
    const QString recoveryKey = co_await establishAccount(email, password, code, false);
    co_return recoveryKey;
}

QCoro::Task<QString> AccountController::resetAccount(QString email, QString newPassword, QString code) {
    const QString recoveryKey = co_await establishAccount(email, newPassword, code, true);
    co_return recoveryKey;
}

QCoro::Task<QString> AccountController::establishAccount(QString email, QString password, QString code,
                                                         bool reset) {
    const SecretBytes masterKey = co_await SyncCrypto::deriveMasterKey(email, password);
    const SecretBytes stretchedKey = SyncCrypto::deriveStretchedKey(masterKey);
    SecretBytes dataKey = SyncCrypto::randomKey();
    const SecretBytes recoveryKey = SyncCrypto::randomKey();

    AccountRegistration registration;
    registration.email = email;
    registration.authHash = base64Of(SyncCrypto::deriveAuthHash(masterKey));
    registration.kdfParamsJson = QString::fromStdString(KdfParams::toJson().dump());
    registration.protectedDek = sealKey(stretchedKey, dataKey);
    registration.protectedDekRecovery = sealKey(SyncCrypto::deriveRecoveryWrapKey(recoveryKey), dataKey);
    registration.recoveryAuthHash = base64Of(SyncCrypto::deriveRecoveryAuthHash(recoveryKey));
    registration.code = code;

    SessionTokens tokens;
    if (reset) {
        tokens = co_await _api->resetAccount(registration);
        // The account's data starts anew.
        SyncStore::clearWatermarks(*_services.preferences);
    } else {
        tokens = co_await _api->registerAccount(registration);
    }
    co_await persist(std::move(dataKey), email, tokens.syncEpoch, tokens.refreshToken, tokens.token);
    co_return encodeRecoveryKey(recoveryKey);
}

QCoro::Task<> AccountController::signIn(QString email, QString password) {
    _services.log->log(QStringLiteral("account.signin"));
    const SecretBytes masterKey = co_await SyncCrypto::deriveMasterKey(email, password);
    const SecretBytes stretchedKey = SyncCrypto::deriveStretchedKey(masterKey);
    const LoginResult login = co_await _api->login(base64Of(SyncCrypto::deriveAuthHash(masterKey)), email);
    SecretBytes dataKey = openSealedKey(login.protectedDek, stretchedKey);
    co_await persist(std::move(dataKey), email, login.syncEpoch, login.refreshToken, login.token);
}

QCoro::Task<> AccountController::recover(QString email, QString recoveryKeyText, QString newPassword) {
    const SecretBytes recoveryKey = decodeRecoveryKey(recoveryKeyText);  // before any request
    const RecoverResult recovered =
        co_await _api->recover(email, base64Of(SyncCrypto::deriveRecoveryAuthHash(recoveryKey)));
    SecretBytes dataKey =
        openSealedKey(recovered.protectedDekRecovery, SyncCrypto::deriveRecoveryWrapKey(recoveryKey));
    const SecretBytes masterKey = co_await SyncCrypto::deriveMasterKey(email, newPassword);
    const QString protectedDek = sealKey(SyncCrypto::deriveStretchedKey(masterKey), dataKey);
    const SessionTokens tokens = co_await _api->changePassword(
        base64Of(SyncCrypto::deriveAuthHash(masterKey)), protectedDek, recovered.token);
    co_await persist(std::move(dataKey), email, tokens.syncEpoch, tokens.refreshToken, tokens.token);
}

QCoro::Task<> AccountController::changePassword(QString newPassword) {
    const QString email = requireEmail();
    if (!_token || !_dek) throw AccountStateError(notSignedIn);
    const SecretBytes dataKey = *_dek;
    const std::weak_ptr<bool> alive = _alive;
    const SecretBytes masterKey = co_await SyncCrypto::deriveMasterKey(email, newPassword);
    const QString authHash = base64Of(SyncCrypto::deriveAuthHash(masterKey));
    const QString protectedDek = sealKey(SyncCrypto::deriveStretchedKey(masterKey), dataKey);
    if (alive.expired()) co_return;
    const QString token = co_await freshToken();
    const quint64 generation = _sessionGeneration;
    const SessionTokens tokens = co_await _api->changePassword(authHash, protectedDek, token);
    if (alive.expired() || generation != _sessionGeneration) co_return;
    _token = tokens.token;
    _refreshToken = tokens.refreshToken;
    co_await writeSession({tokens.token, tokens.refreshToken, email});
}

QCoro::Task<QString> AccountController::regenerateRecoveryKey() {
    if (!_token || !_dek) throw AccountStateError(notSignedIn);
    const SecretBytes recoveryKey = SyncCrypto::randomKey();
    const QString protectedDekRecovery = sealKey(SyncCrypto::deriveRecoveryWrapKey(recoveryKey), *_dek);
    const QString recoveryAuthHash = base64Of(SyncCrypto::deriveRecoveryAuthHash(recoveryKey));
    const QString token = co_await freshToken();
    co_await _api->updateRecoveryKey(protectedDekRecovery, recoveryAuthHash, token);
    co_return encodeRecoveryKey(recoveryKey);
}

QCoro::Task<> AccountController::deleteAccount(QString password) {
    _services.log->log(QStringLiteral("account.delete"));
    const QString email = requireEmail();
    const SecretBytes masterKey = co_await SyncCrypto::deriveMasterKey(email, password);
    const QString authHash = base64Of(SyncCrypto::deriveAuthHash(masterKey));
    setSignOutPending(true);
    std::exception_ptr failure;
    try {
        QString token = co_await freshToken();
        bool refused = false;
        try {
            co_await _api->deleteAccount(authHash, token);
        } catch (const SyncApiException& error) {
            if (error.statusCode() != 401) throw;
            refused = true;
        }
        // A refused token says nothing about the account, which may well still exist: renew the
        // session once and ask again; a second refusal fails like any other answer.
        if (refused) {
            token = co_await sharedRefresh();
            co_await _api->deleteAccount(authHash, token);
        }
    } catch (const std::exception&) {
        failure = std::current_exception();  // raised once the pending sign-out is withdrawn
    }
    if (failure) {
        setSignOutPending(false);
        std::rethrow_exception(failure);
    }
    co_await completeSignOut();
}

QCoro::Task<> AccountController::signOut() {
    _services.log->log(QStringLiteral("account.signout"));
    setSignOutPending(true);
    if (_refreshToken && !_refreshToken->isEmpty()) {
        const QString refreshToken = *_refreshToken;
        try {
            co_await _api->signOut(refreshToken);
        } catch (const SyncApiException&) {
            // Finished locally all the same.
        }
    }
    co_await completeSignOut();
}

QCoro::Task<> AccountController::completeSignOut() {
    // Sync and audio backup stop first, so that no pass stores a cursor after the clearing.
    std::vector<SessionEndingHook> hooks;
    for (const auto& [handle, hook] : _sessionEndingHooks) hooks.push_back(hook);
    for (const SessionEndingHook& hook : hooks) co_await hook();

    co_await removeSessionItems();
    SyncStore::clearWatermarks(*_services.preferences);
    forgetSession();
    setState({AccountStatus::signedOut, {}});
    const std::shared_ptr<SyncHousekeeping> housekeeping = co_await _services.housekeeping();
    co_await housekeeping->resetToDefaultState();
    setSignOutPending(false);
}

// --- Small authorised calls ---

QCoro::Task<> AccountController::submitFeedback(FeedbackSubmission feedback) {
    const QString token = co_await freshToken();
    co_await _api->submitFeedback(std::move(feedback), token);
}

QCoro::Task<std::optional<QString>> AccountController::getSettings() {
    const QString token = co_await freshToken();
    std::optional<QString> settings = co_await _api->getSettings(token);
    co_return settings;
}

QCoro::Task<> AccountController::putSettings(QString settings) {
    const QString token = co_await freshToken();
    co_await _api->putSettings(std::move(settings), token);
}

}  // namespace vellis
