#pragma once

#include "platform/secrets/SecretStore.h"

#include <QHash>

namespace vellis {

// A keychain stand-in for tests. setFailure() makes every call answer Error, as a locked or
// missing keychain would, until it is cleared.
class InMemorySecretStore final : public SecretStore {
public:
    QCoro::Task<SecretRead> read(QString key) override;
    QCoro::Task<SecretStatus> write(QString key, QString value) override;
    QCoro::Task<SecretStatus> remove(QString key) override;

    void setFailure(const QString& message) { _failure = message; }
    void clearFailure() { _failure.clear(); }
    bool contains(const QString& key) const { return _items.contains(key); }

private:
    QHash<QString, QString> _items;
    QString _failure;
};

}  // namespace vellis
