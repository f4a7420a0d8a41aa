#pragma once

#include <QByteArray>
#include <QString>

#include <botan/secmem.h>

#include <cstdint>
#include <span>

namespace vellis {

// Keys and other secrets: the buffer is wiped when it is freed or resized.
using SecretBytes = Botan::secure_vector<std::uint8_t>;

inline std::span<const std::uint8_t> byteSpan(const QByteArray& bytes) {
    return {reinterpret_cast<const std::uint8_t*>(bytes.constData()), std::size_t(bytes.size())};
}

// The UTF-8 bytes of text, encoded straight into a wiping buffer.
SecretBytes utf8Secret(const QString& text);

// Overwrites a QByteArray that held a secret before it is released.
void wipe(QByteArray& bytes);

}  // namespace vellis
