#pragma once

#include "core/sync/crypto/SecretBytes.h"

#include <QByteArray>
#include <QString>

#include <QCoro/QCoroTask>

#include <span>

namespace vellis {

// The account's key hierarchy and the sealed-blob format. Every key is 32 bytes in a wiping
// buffer. Only the password derivation is costly; it runs on a worker thread.
class SyncCrypto {
public:
    static constexpr std::size_t keyLength = 32;

    // Argon2id of the password, salted with the e-mail trimmed and lower-cased.
    static QCoro::Task<SecretBytes> deriveMasterKey(QString email, QString password);

    static SecretBytes deriveAuthHash(const SecretBytes& masterKey);
    static SecretBytes deriveStretchedKey(const SecretBytes& masterKey);
    static SecretBytes deriveRecoveryWrapKey(const SecretBytes& recoveryKey);
    static SecretBytes deriveRecoveryAuthHash(const SecretBytes& recoveryKey);
    static SecretBytes deriveSek(const SecretBytes& dataKey);
    static SecretBytes deriveAudioKey(const SecretBytes& dataKey);
    static SecretBytes deriveSettingsKey(const SecretBytes& dataKey);

    // nonce ‖ ciphertext ‖ tag, with a fresh nonce on every call.
    static QByteArray encrypt(const SecretBytes& key, std::span<const std::uint8_t> plaintext);
    static QByteArray encrypt(const SecretBytes& key, const QByteArray& plaintext);
    // Throws CryptoArgumentError below 28 bytes, CryptoAuthenticationError for a wrong key or a
    // damaged blob.
    static SecretBytes decrypt(const QByteArray& blob, const SecretBytes& key);

    static SecretBytes randomKey();
};

}  // namespace vellis
