#include "core/sync/crypto/SecretBytes.h"

#include <QStringEncoder>

#include <botan/mem_ops.h>

namespace vellis {

SecretBytes utf8Secret(const QString& text) {
    QStringEncoder encoder(QStringEncoder::Utf8);
    SecretBytes bytes(encoder.requiredSpace(text.size()));
    char* start = reinterpret_cast<char*>(bytes.data());
    char* end = encoder.appendToBuffer(start, text);
    bytes.resize(std::size_t(end - start));
    return bytes;
}

void wipe(QByteArray& bytes) {
    if (bytes.isEmpty()) return;
    // data() detaches, so only this copy is wiped; callers own the one copy they made.
    Botan::secure_scrub_memory(bytes.data(), std::size_t(bytes.size()));
    bytes.clear();
}

}  // namespace vellis
