#include "core/data/database/NodeIdItem.h"

#include "core/data/database/DatabaseErrors.h"

#include <QUuid>

namespace vellis {

const QString NodeIdItem::kNodeIdItem = QStringLiteral("vellis_node_id");

QCoro::Task<QString> NodeIdItem::readOrCreate(SecretStore& store) {
    auto reading = store.read(kNodeIdItem);
    const SecretRead stored = co_await reading;
    if (stored.status == SecretStatus::Error) {
        throw KeychainError(
            QStringLiteral("Could not read the node id from the keychain: %1").arg(stored.error));
    }
    if (stored.status == SecretStatus::Ok) co_return stored.value;

    const QString nodeId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    auto writing = store.write(kNodeIdItem, nodeId);
    const SecretStatus written = co_await writing;
    if (written != SecretStatus::Ok) {
        throw KeychainError(QStringLiteral("Could not store the node id in the keychain."));
    }
    co_return nodeId;
}

}  // namespace vellis
