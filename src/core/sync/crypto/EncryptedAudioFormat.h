#pragma once

#include "core/sync/crypto/GcmSeal.h"

#include <cstddef>
#include <cstdint>

// Layout of an encrypted audio file: a 9-byte header ("VLAB", version, chunk size), then frames
// of a final flag, a sealed length and a sealed chunk. Integers are unsigned 32-bit big-endian.
namespace vellis::encryptedaudio {

inline constexpr char magic[] = "VLAB";
inline constexpr std::size_t magicLength = 4;
inline constexpr std::uint8_t version = 1;
inline constexpr std::uint32_t chunkSize = 4 * 1024 * 1024;
inline constexpr std::size_t headerLength = magicLength + 1 + 4;
inline constexpr std::size_t frameHeadLength = 1 + 4;
// The writer never seals more than one chunk, so a longer frame is damage, refused before any
// buffer is allocated for it.
inline constexpr std::uint32_t maxSealedLength = chunkSize + gcmSealOverhead;

}  // namespace vellis::encryptedaudio
