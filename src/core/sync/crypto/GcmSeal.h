#pragma once

#include "core/sync/crypto/SecretBytes.h"

#include <QByteArray>

#include <cstddef>
#include <span>

namespace vellis {

inline constexpr std::size_t gcmNonceLength = 12;
inline constexpr std::size_t gcmTagLength = 16;
inline constexpr std::size_t gcmSealOverhead = gcmNonceLength + gcmTagLength;

// AES-256-GCM under a 32-byte key with a fresh random nonce: nonce ‖ ciphertext ‖ tag.
QByteArray gcmSeal(const SecretBytes& key, std::span<const std::uint8_t> plaintext,
                   std::span<const std::uint8_t> associatedData = {});

// Opens what gcmSeal made. Shorter than nonce and tag: CryptoArgumentError; a wrong key, wrong
// associated data or any altered byte: CryptoAuthenticationError, and no plaintext leaves.
SecretBytes gcmOpen(const SecretBytes& key, std::span<const std::uint8_t> sealed,
                    std::span<const std::uint8_t> associatedData = {});

// In-place forms for streaming large data through one buffer. Sealing: `buffer` holds room for
// the nonce followed by the plaintext and ends as nonce ‖ ciphertext ‖ tag (reserve 16 bytes
// beyond it to avoid a reallocation). Opening: `buffer` holds nonce ‖ ciphertext ‖ tag and ends
// as the nonce followed by the plaintext; it fails as gcmOpen does, with the buffer's contents
// then undefined.
void gcmSealInPlace(const SecretBytes& key, SecretBytes& buffer,
                    std::span<const std::uint8_t> associatedData = {});
void gcmOpenInPlace(const SecretBytes& key, SecretBytes& buffer,
                    std::span<const std::uint8_t> associatedData = {});

}  // namespace vellis
