#pragma once

#include "platform/secrets/SecretStore.h"

#include <qt6keychain/keychain.h>

namespace vellis {

// The system keychain through QtKeychain, every item under one fixed service name. Items stay on
// this device (QtKeychain never asks for synchronisable items) and there is no plain-file fallback.
class KeychainSecretStore final : public SecretStore {
public:
    static constexpr const char* serviceName = "app.vellis";

    QCoro::Task<SecretRead> read(QString key) override;
    QCoro::Task<SecretStatus> write(QString key, QString value) override;
    QCoro::Task<SecretStatus> remove(QString key) override;
};

// How a finished keychain job's outcome reads to the program.
SecretStatus secretStatusFor(QKeychain::Error error);

}  // namespace vellis
