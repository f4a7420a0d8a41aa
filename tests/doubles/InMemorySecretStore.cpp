#include "doubles/InMemorySecretStore.h"

namespace vellis {

QCoro::Task<SecretRead> InMemorySecretStore::read(QString key) {
    if (!_failure.isEmpty()) co_return SecretRead{SecretStatus::Error, {}, _failure};
    const auto found = _items.constFind(key);
    if (found == _items.cend()) co_return SecretRead{SecretStatus::NotFound, {}, {}};
    co_return SecretRead{SecretStatus::Ok, *found, {}};
}

QCoro::Task<SecretStatus> InMemorySecretStore::write(QString key, QString value) {
    if (!_failure.isEmpty()) co_return SecretStatus::Error;
    _items.insert(key, value);
    co_return SecretStatus::Ok;
}

QCoro::Task<SecretStatus> InMemorySecretStore::remove(QString key) {
    if (!_failure.isEmpty()) co_return SecretStatus::Error;
    co_return _items.remove(key) > 0 ? SecretStatus::Ok : SecretStatus::NotFound;
}

}  // namespace vellis
