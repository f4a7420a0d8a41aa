#include "core/sync/crypto/Hkdf.h"

#include <botan/kdf.h>

namespace vellis {

SecretBytes hkdfSha256(std::span<const std::uint8_t> keyMaterial, std::string_view info, std::size_t length) {
    const auto kdf = Botan::KDF::create_or_throw("HKDF(SHA-256)");
    return kdf->derive_key(length, keyMaterial.data(), keyMaterial.size(), nullptr, 0,
                           reinterpret_cast<const std::uint8_t*>(info.data()), info.size());
}

}  // namespace vellis
