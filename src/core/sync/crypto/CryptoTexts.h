#pragma once

// Messages of the key, sealing and encrypted-audio errors, as other devices and the event log
// know them.
namespace vellis::cryptotexts {

inline constexpr char sealedTooShort[] = "Less than minimum length (12 + 16)";
inline constexpr char authenticationFailed[] = "Decryption failed: the key is wrong or the data was altered";
inline constexpr char wrongKeyLength[] = "An AES-256-GCM key must be 32 bytes";
inline constexpr char recoveryKeyNotBase64[] = "The recovery key is not valid base64";
inline constexpr char recoveryKeyWrongLength[] = "The recovery key does not decode to 32 bytes";

inline constexpr char audioEmpty[] = "Empty encrypted audio file";
inline constexpr char audioUnexpectedEnd[] = "Unexpected end of encrypted audio file";
inline constexpr char audioBadMagic[] = "Not an Vellis encrypted audio file";
inline constexpr char audioUnsupportedVersion[] = "Unsupported encrypted audio version ";
inline constexpr char audioBadFinalFlag[] = "Encrypted audio frame has a final flag other than 0 or 1";
inline constexpr char audioNoFinalFrame[] = "Encrypted audio file is truncated (no final frame)";
inline constexpr char audioTrailingData[] = "Encrypted audio file has trailing data";
inline constexpr char audioFrameTooLarge[] = "Encrypted audio frame is larger than a chunk";

}  // namespace vellis::cryptotexts
