#include "core/sync/settings/SettingsSync.h"

#include "base/framework/RunDetached.h"
#include "core/sync/AccountController.h"
#include "core/sync/crypto/SyncCrypto.h"
#include "core/sync/settings/SettingsBlob.h"

#include <nlohmann/json.hpp>

namespace vellis {
namespace {

// VELLIS_DECLARE_ERROR needs a name; the text never leaves this file.
VELLIS_DECLARE_ERROR(UnreadableSettingsBlob, VellisError);

nlohmann::ordered_json openBlob(const QString& stored, const SecretBytes& dataKey) {
    auto decoded = QByteArray::fromBase64Encoding(stored.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) throw UnreadableSettingsBlob("not base64");
    const SecretBytes plaintext =
        SyncCrypto::decrypt(decoded.decoded, SyncCrypto::deriveSettingsKey(dataKey));
    // The JSON reader refuses text that is not UTF-8.
    auto blob = nlohmann::ordered_json::parse(plaintext.begin(), plaintext.end(), nullptr, false);
    if (!blob.is_object()) throw UnreadableSettingsBlob("not a JSON object");
    return blob;
}

}  // namespace

SettingsSync::SettingsSync(std::shared_ptr<AccountController> account,
                           std::shared_ptr<SyncedSettingsPort> settings, TimerFactory& timers)
    : _account(std::move(account)), _settings(std::move(settings)), _timers(timers) {
    connect(_settings.get(), &SyncedSettingsPort::changed, this, [this] { schedulePush(); });
    connect(_account.get(), &StateNotifier::changed, this, [this] { accountChanged(); });
    accountChanged();
}

SettingsSync::~SettingsSync() {
    *_alive = false;
    dispose();
}

void SettingsSync::dispose() {
    if (_disposed) return;
    _disposed = true;
    _pushTimer.reset();
    disconnect(_settings.get(), nullptr, this, nullptr);
    disconnect(_account.get(), nullptr, this, nullptr);
}

bool SettingsSync::gone(const std::weak_ptr<bool>& alive) const {
    return alive.expired() || _disposed;
}

void SettingsSync::accountChanged() {
    const AccountStatus status = _account->state().status;
    const bool wasSignedIn = _lastStatus == AccountStatus::signedIn;
    _lastStatus = status;
    if (status == AccountStatus::signedIn && !wasSignedIn) {
        _pulled = false;
        ++_signIn;
        runDetached(pull());
    } else if (status != AccountStatus::signedIn && wasSignedIn) {
        _pulled = false;
        ++_signIn;
    }
}

void SettingsSync::schedulePush() {
    if (_disposed || _applying) return;
    if (_account->state().status != AccountStatus::signedIn) return;
    _pushTimer = _timers.singleShot(pushDelayMs, [this] { runDetached(pushAfterPull()); });
}

QCoro::Task<> SettingsSync::pushAfterPull() {
    const std::weak_ptr<bool> alive = _alive;
    if (_pulled) {
        co_await push();
        co_return;
    }
    co_await pull();
    if (gone(alive) || !_pulled) co_return;
    co_await push();
}

QCoro::Task<> SettingsSync::push() {
    const std::shared_ptr<AccountController> account = _account;
    try {
        if (_disposed || !account->dek()) co_return;
        const QByteArray sealed =
            SyncCrypto::encrypt(SyncCrypto::deriveSettingsKey(*account->dek()), settingsBlobText(*_settings));
        co_await account->putSettings(QString::fromLatin1(sealed.toBase64()));
    } catch (const std::exception&) {
        // Ignored, as every failure of settings sync: the next change schedules another push.
    }
}

QCoro::Task<> SettingsSync::pull() {
    return pullFor(_signIn);
}

QCoro::Task<> SettingsSync::pullFor(quint64 signIn) {
    const std::weak_ptr<bool> alive = _alive;
    const std::shared_ptr<AccountController> account = _account;
    try {
        if (_disposed || !account->dek()) co_return;
        const std::optional<QString> stored = co_await account->getSettings();
        if (gone(alive) || signIn != _signIn || !account->dek()) co_return;
        if (!stored || stored->isEmpty()) {
            // The first device of an account uploads its settings.
            _pulled = true;
            co_await push();
            co_return;
        }
        const nlohmann::ordered_json blob = openBlob(*stored, *account->dek());
        _applying = true;
        applySettingsBlob(blob, *_settings);
        _applying = false;
        _pulled = true;
    } catch (const std::exception&) {
        // Ignored: left unpulled, so the next push reads the service's blob first.
        if (!gone(alive)) _applying = false;
    }
}

}  // namespace vellis
