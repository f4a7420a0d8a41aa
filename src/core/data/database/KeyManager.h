#pragma once

#include "platform/secrets/SecretStore.h"

#include <QString>

#include <QCoro/QCoroTask>

namespace vellis {

// The note database's key: 32 random bytes as 64 lower-case hexadecimal characters, kept in the
// keychain and never changed once written.
class KeyManager {
public:
    static const QString kKeyItem;  // "vellis_db_key_v1"

    explicit KeyManager(SecretStore& store) : _store(store) {}

    // The stored key, or a new one stored first when the item is missing or empty. A keychain
    // error throws KeychainError and makes no key: a new key would lock the existing library out.
    QCoro::Task<QString> getOrCreateKey();

private:
    SecretStore& _store;
};

}  // namespace vellis
