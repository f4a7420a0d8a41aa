#pragma once

#include "platform/secrets/SecretStore.h"

#include <QString>

#include <QCoro/QCoroTask>

namespace vellis {

// This device's node id for replication, kept in the keychain and never changed once written.
class NodeIdItem {
public:
    static const QString kNodeIdItem;  // "vellis_node_id"

    // The stored node id, or a new UUID version 4 stored first when the item is missing. A keychain
    // error throws KeychainError and makes no id.
    static QCoro::Task<QString> readOrCreate(SecretStore& store);
};

}  // namespace vellis
