#pragma once

#include <QByteArray>
#include <QString>

#include <botan/ed25519.h>

#include <memory>

namespace vellis::modelhost {

// The publisher's Ed25519 private key, kept in a file of its own: made once, readable by its owner
// only (0600, in a folder of mode 0700), never inside a folder that is served.
class SigningKey {
public:
    // Reads the key at path, or makes one there when no file exists. Throws std::runtime_error
    // when the file cannot be read or written, is no Ed25519 key, or others may read it.
    static SigningKey loadOrCreate(const QString& path);

    // The manifest signature as the host serves it: Base64 text and a line break.
    QByteArray signatureFile(const QByteArray& manifest) const;
    // The 32-byte public key in Base64, as VELLIS_MODEL_SIGNING_PUBLIC_KEY takes it.
    QByteArray publicKeyBase64() const;
    bool wasCreated() const { return _created; }

private:
    SigningKey(std::unique_ptr<Botan::Ed25519_PrivateKey> key, bool created);

    std::shared_ptr<Botan::Ed25519_PrivateKey> _key;
    bool _created;
};

// Where the key lives unless told otherwise: vellis-model-host/signing-key.pem in the user's
// configuration folder (~/.config).
QString defaultSigningKeyPath();

}  // namespace vellis::modelhost
