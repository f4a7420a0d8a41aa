#pragma once

#include "core/sync/crypto/SecretBytes.h"

#include <cstddef>
#include <span>
#include <string_view>

namespace vellis {

// HKDF (RFC 5869) with HMAC-SHA-256 and an empty salt: `length` bytes from the key material,
// bound to `info`.
SecretBytes hkdfSha256(std::span<const std::uint8_t> keyMaterial, std::string_view info,
                       std::size_t length = 32);

}  // namespace vellis
