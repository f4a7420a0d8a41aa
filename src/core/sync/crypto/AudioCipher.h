#pragma once

#include "core/sync/crypto/SecretBytes.h"

#include <QString>

namespace vellis {

// Encrypts a recording into the encrypted audio file format and back, one 4 MiB chunk at a time,
// each sealed under the audio key with its frame index and final flag bound in, so frames cannot
// be reordered, dropped, duplicated or cut off unnoticed.
//
// The output appears under its name only when complete: on any failure an existing file there
// is left as it was and no partial file remains. Format damage throws EncryptedAudioFormatError,
// a wrong key or altered frame CryptoAuthenticationError, file trouble CryptoFileError.
class AudioCipher {
public:
    static void encryptFile(const QString& plainPath, const QString& encryptedPath,
                            const SecretBytes& audioKey);
    static void decryptFile(const QString& encryptedPath, const QString& plainPath,
                            const SecretBytes& audioKey);
};

}  // namespace vellis
