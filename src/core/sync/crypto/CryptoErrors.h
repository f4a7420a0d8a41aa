#pragma once

#include "base/framework/VellisError.h"

namespace vellis {

// Every failure of key handling, sealing and the encrypted audio file; callers that only need to
// know "could not open this" catch the base.
VELLIS_DECLARE_ERROR(CryptoError, VellisError);

// A sealed value too short to hold a nonce and a tag, or a key of the wrong length.
VELLIS_DECLARE_ERROR(CryptoArgumentError, CryptoError);

// A wrong key or altered bytes: the tag did not match and no plaintext is given out.
VELLIS_DECLARE_ERROR(CryptoAuthenticationError, CryptoError);

// Recovery-key text that does not decode.
VELLIS_DECLARE_ERROR(RecoveryKeyFormatError, CryptoError);

// An encrypted audio file whose layout is damaged or foreign.
VELLIS_DECLARE_ERROR(EncryptedAudioFormatError, CryptoError);

// A file that could not be opened, read or written.
VELLIS_DECLARE_ERROR(CryptoFileError, VellisError);

}  // namespace vellis
