#include "core/sync/crypto/SyncCrypto.h"

#include "base/framework/RunOnWorker.h"
#include "core/sync/crypto/GcmSeal.h"
#include "core/sync/crypto/Hkdf.h"
#include "core/sync/crypto/KdfParams.h"
#include "core/sync/crypto/KeyLabels.h"

#include <botan/pwdhash.h>
#include <botan/system_rng.h>

namespace vellis {

namespace {

SecretBytes argon2idMasterKey(const QString& email, const QString& password) {
    const SecretBytes secret = utf8Secret(password);
    const SecretBytes salt = utf8Secret(email.trimmed().toLower());
    const auto argon2id =
        Botan::PasswordHashFamily::create_or_throw("Argon2id")
            ->from_params(KdfParams::memoryKiB, KdfParams::iterations, KdfParams::parallelism);
    SecretBytes key(KdfParams::hashLength);
    argon2id->derive_key(key.data(), key.size(), reinterpret_cast<const char*>(secret.data()), secret.size(),
                         salt.data(), salt.size());
    return key;
}

SecretBytes subKey(const SecretBytes& key, const char* label) {
    return hkdfSha256(key, label, SyncCrypto::keyLength);
}

}  // namespace

QCoro::Task<SecretBytes> SyncCrypto::deriveMasterKey(QString email, QString password) {
    return runOnWorker([email = std::move(email), password = std::move(password)] {
        return argon2idMasterKey(email, password);
    });
}

SecretBytes SyncCrypto::deriveAuthHash(const SecretBytes& masterKey) {
    return subKey(masterKey, keylabels::auth);
}

SecretBytes SyncCrypto::deriveStretchedKey(const SecretBytes& masterKey) {
    return subKey(masterKey, keylabels::wrap);
}

SecretBytes SyncCrypto::deriveRecoveryWrapKey(const SecretBytes& recoveryKey) {
    return subKey(recoveryKey, keylabels::recoveryWrap);
}

SecretBytes SyncCrypto::deriveRecoveryAuthHash(const SecretBytes& recoveryKey) {
    return subKey(recoveryKey, keylabels::recoveryAuth);
}

SecretBytes SyncCrypto::deriveSek(const SecretBytes& dataKey) {
    return subKey(dataKey, keylabels::sync);
}

SecretBytes SyncCrypto::deriveAudioKey(const SecretBytes& dataKey) {
    return subKey(dataKey, keylabels::audio);
}

SecretBytes SyncCrypto::deriveSettingsKey(const SecretBytes& dataKey) {
    return subKey(dataKey, keylabels::settings);
}

QByteArray SyncCrypto::encrypt(const SecretBytes& key, std::span<const std::uint8_t> plaintext) {
    return gcmSeal(key, plaintext);
}

QByteArray SyncCrypto::encrypt(const SecretBytes& key, const QByteArray& plaintext) {
    return gcmSeal(key, byteSpan(plaintext));
}

SecretBytes SyncCrypto::decrypt(const QByteArray& blob, const SecretBytes& key) {
    return gcmOpen(key, byteSpan(blob));
}

SecretBytes SyncCrypto::randomKey() {
    SecretBytes key(keyLength);
    Botan::system_rng().randomize(key.data(), key.size());
    return key;
}

}  // namespace vellis
