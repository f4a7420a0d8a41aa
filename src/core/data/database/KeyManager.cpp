#include "core/data/database/KeyManager.h"

#include "core/data/database/DatabaseErrors.h"

#include <QByteArray>
#include <QRandomGenerator>

#include <array>

namespace vellis {

const QString KeyManager::kKeyItem = QStringLiteral("vellis_db_key_v1");

namespace {

QString newKey() {
    std::array<quint32, 8> words{};
    // The system generator draws from the operating system's cryptographic source.
    QRandomGenerator::system()->fillRange(words.data(), words.size());
    const QByteArray bytes(reinterpret_cast<const char*>(words.data()), int(sizeof(words)));
    return QString::fromLatin1(bytes.toHex());
}

}  // namespace

QCoro::Task<QString> KeyManager::getOrCreateKey() {
    auto reading = _store.read(kKeyItem);
    const SecretRead stored = co_await reading;
    if (stored.status == SecretStatus::Error) {
        throw KeychainError(
            QStringLiteral("Could not read the database key from the keychain: %1").arg(stored.error));
    }
    if (stored.status == SecretStatus::Ok && !stored.value.isEmpty()) co_return stored.value;

    const QString key = newKey();
    auto writing = _store.write(kKeyItem, key);
    const SecretStatus written = co_await writing;
    if (written != SecretStatus::Ok) {
        // The key must not be used unless it is kept: the database would be unreadable next time.
        throw KeychainError(QStringLiteral("Could not store the database key in the keychain."));
    }
    co_return key;
}

}  // namespace vellis
