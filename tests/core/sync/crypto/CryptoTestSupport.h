#pragma once

#include "core/sync/crypto/SecretBytes.h"

#include <QByteArray>
#include <QString>

#include <string>

namespace vellis::testing {

inline SecretBytes secretFromHex(const QByteArray& hex) {
    const QByteArray bytes = QByteArray::fromHex(hex);
    return SecretBytes(bytes.begin(), bytes.end());
}

inline SecretBytes secretOf(const QByteArray& bytes) {
    return SecretBytes(bytes.begin(), bytes.end());
}

inline QByteArray bytesOf(const SecretBytes& secret) {
    return QByteArray(reinterpret_cast<const char*>(secret.data()), qsizetype(secret.size()));
}

inline std::string hexOf(const SecretBytes& secret) {
    return bytesOf(secret).toHex().toStdString();
}

// 0x00, 0x01, ... 0x1f: a fixed input key for golden vectors.
inline SecretBytes countingKey() {
    SecretBytes key(32);
    for (std::size_t i = 0; i < key.size(); ++i) key[i] = std::uint8_t(i);
    return key;
}

}  // namespace vellis::testing
