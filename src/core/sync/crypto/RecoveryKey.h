#pragma once

#include "core/sync/crypto/SecretBytes.h"

#include <QString>

namespace vellis {

// The recovery key as people copy it: URL-safe base64 without padding, in groups of four joined
// by "." (32 bytes give ten groups of four and one of three).
QString encodeRecoveryKey(const SecretBytes& key);

// Reads a typed or pasted recovery key: white space and "." anywhere are ignored, padding is
// restored, and both base64 alphabets are accepted. Text that is not base64, or that decodes to
// anything but the 32 bytes of a key, throws RecoveryKeyFormatError: a key cut short or run on
// while copying is refused here, before its derived hash is ever sent. A wrong key of the right
// length is found by the service.
SecretBytes decodeRecoveryKey(const QString& text);

}  // namespace vellis
