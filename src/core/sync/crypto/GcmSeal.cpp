#include "core/sync/crypto/GcmSeal.h"

#include "core/sync/crypto/CryptoErrors.h"
#include "core/sync/crypto/CryptoTexts.h"

#include <botan/aead.h>
#include <botan/exceptn.h>
#include <botan/system_rng.h>

#include <cstring>
#include <memory>

namespace vellis {

namespace {

constexpr char kMode[] = "AES-256/GCM";
constexpr std::size_t kKeyLength = 32;

std::unique_ptr<Botan::AEAD_Mode> gcmMode(Botan::Cipher_Dir direction, const SecretBytes& key,
                                          std::span<const std::uint8_t> associatedData) {
    if (key.size() != kKeyLength) throw CryptoArgumentError(cryptotexts::wrongKeyLength);
    auto mode = Botan::AEAD_Mode::create_or_throw(kMode, direction);
    mode->set_key(key);
    mode->set_associated_data(associatedData.data(), associatedData.size());
    return mode;
}

}  // namespace

QByteArray gcmSeal(const SecretBytes& key, std::span<const std::uint8_t> plaintext,
                   std::span<const std::uint8_t> associatedData) {
    const auto mode = gcmMode(Botan::ENCRYPTION, key, associatedData);
    QByteArray sealed(qsizetype(gcmNonceLength + plaintext.size() + gcmTagLength), Qt::Uninitialized);
    auto* nonce = reinterpret_cast<std::uint8_t*>(sealed.data());
    auto* body = nonce + gcmNonceLength;
    Botan::system_rng().randomize(nonce, gcmNonceLength);
    mode->start(nonce, gcmNonceLength);

    // The bulk is encrypted in place inside the output; only the unaligned tail goes through
    // finish(), which appends the tag.
    if (!plaintext.empty()) std::memcpy(body, plaintext.data(), plaintext.size());
    const std::size_t granularity = mode->update_granularity();
    const std::size_t bulk = plaintext.size() - plaintext.size() % granularity;
    if (bulk > 0) mode->process(body, bulk);
    SecretBytes tail(body + bulk, body + plaintext.size());
    mode->finish(tail);
    std::memcpy(body + bulk, tail.data(), tail.size());
    return sealed;
}

SecretBytes gcmOpen(const SecretBytes& key, std::span<const std::uint8_t> sealed,
                    std::span<const std::uint8_t> associatedData) {
    if (sealed.size() < gcmSealOverhead) throw CryptoArgumentError(cryptotexts::sealedTooShort);
    SecretBytes opened(sealed.begin(), sealed.end());
    gcmOpenInPlace(key, opened, associatedData);
    opened.erase(opened.begin(), opened.begin() + gcmNonceLength);
    return opened;
}

void gcmSealInPlace(const SecretBytes& key, SecretBytes& buffer,
                    std::span<const std::uint8_t> associatedData) {
    if (buffer.size() < gcmNonceLength) throw CryptoArgumentError(cryptotexts::sealedTooShort);
    const auto mode = gcmMode(Botan::ENCRYPTION, key, associatedData);
    Botan::system_rng().randomize(buffer.data(), gcmNonceLength);
    mode->start(buffer.data(), gcmNonceLength);
    mode->finish(buffer, gcmNonceLength);
}

void gcmOpenInPlace(const SecretBytes& key, SecretBytes& buffer,
                    std::span<const std::uint8_t> associatedData) {
    if (buffer.size() < gcmSealOverhead) throw CryptoArgumentError(cryptotexts::sealedTooShort);
    const auto mode = gcmMode(Botan::DECRYPTION, key, associatedData);
    mode->start(buffer.data(), gcmNonceLength);
    try {
        mode->finish(buffer, gcmNonceLength);
    } catch (const Botan::Invalid_Authentication_Tag&) {
        // The buffer may hold unauthenticated plaintext: wipe it rather than leave it to the caller.
        Botan::zeroise(buffer);
        throw CryptoAuthenticationError(cryptotexts::authenticationFailed);
    }
}

}  // namespace vellis
