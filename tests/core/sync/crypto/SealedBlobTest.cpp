#include "CryptoTestSupport.h"
#include "QtPrinting.h"
#include "TestSupport.h"
#include "core/sync/crypto/CryptoErrors.h"
#include "core/sync/crypto/CryptoTexts.h"
#include "core/sync/crypto/SyncCrypto.h"

#include <gtest/gtest.h>

#include <set>

using namespace vellis;
using vellis::testing::bytesOf;
using vellis::testing::secretFromHex;
using vellis::testing::secretOf;

namespace {

QByteArray patterned(qsizetype size) {
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i) bytes[i] = char(i * 7 + 3);
    return bytes;
}

template <class Error>
void expectFailure(const QByteArray& blob, const SecretBytes& key, const char* message) {
    try {
        SyncCrypto::decrypt(blob, key);
        ADD_FAILURE() << "opened";
    } catch (const Error& error) {
        EXPECT_EQ(error.message(), QString::fromUtf8(message));
    }
}

}  // namespace

TEST(SealedBlob, RoundTripsEveryLengthWithNonceAndTagAround) {
    const SecretBytes key = SyncCrypto::randomKey();
    for (const qsizetype size : {0, 1, 15, 16, 17, 31, 32, 33, 255, 4096, 100'003}) {
        SCOPED_TRACE(size);
        const QByteArray plain = patterned(size);
        const QByteArray blob = SyncCrypto::encrypt(key, plain);
        EXPECT_EQ(blob.size(), size + 28);
        EXPECT_EQ(bytesOf(SyncCrypto::decrypt(blob, key)), plain);
    }
}

TEST(SealedBlob, EmptyPlaintextSealsTo28BytesThatOpenToEmpty) {
    const SecretBytes key = SyncCrypto::randomKey();
    const QByteArray blob = SyncCrypto::encrypt(key, QByteArray());
    EXPECT_EQ(blob.size(), 28);
    EXPECT_TRUE(SyncCrypto::decrypt(blob, key).empty());
}

TEST(SealedBlob, EverySealDrawsAFreshNonce) {
    const SecretBytes key = SyncCrypto::randomKey();
    std::set<QByteArray> blobs;
    for (int i = 0; i < 20; ++i) blobs.insert(SyncCrypto::encrypt(key, QByteArray("same")));
    EXPECT_EQ(blobs.size(), 20u);
}

TEST(SealedBlob, OpensTheGcmSpecificationVectorLaidOutAsNonceCiphertextTag) {
    // AES-256 test case 15 of the GCM specification (McGrew and Viega), no associated data.
    const SecretBytes key = secretFromHex("feffe9928665731c6d6a8f9467308308feffe9928665731c6d6a8f9467308308");
    const QByteArray blob = QByteArray::fromHex(
        "cafebabefacedbaddecaf888"
        "522dc1f099567d07f47f37a32a84427d643a8cdcbfe5c0c97598a2bd2555d1aa8cb08e48590dbb3da7b08b1056828838"
        "c5f61e6393ba7a0abcc9f662898015ad"
        "b094dac5d93471bdec1a502270e3cc6c");
    EXPECT_EQ(bytesOf(SyncCrypto::decrypt(blob, key)).toHex(),
              "d9313225f88406e5a55909c5aff5269a86a7a9531534f7da2e4c303d8a318a721c3c0c95956809532fcf0e24"
              "49a6b525b16aedf5aa0de657ba637b391aafd255");
}

TEST(SealedBlob, ShorterThanNonceAndTagIsRefusedBeforeDecryption) {
    const SecretBytes key = SyncCrypto::randomKey();
    const QByteArray blob = SyncCrypto::encrypt(key, QByteArray("x"));
    for (qsizetype length = 0; length < 28; ++length) {
        SCOPED_TRACE(length);
        expectFailure<CryptoArgumentError>(blob.left(length), key, cryptotexts::sealedTooShort);
    }
}

TEST(SealedBlob, AnyFlippedByteOrAnotherKeyFailsAuthentication) {
    const SecretBytes key = SyncCrypto::randomKey();
    const QByteArray blob = SyncCrypto::encrypt(key, QByteArray("the data key, say"));
    for (qsizetype at = 0; at < blob.size(); ++at) {
        SCOPED_TRACE(at);
        QByteArray damaged = blob;
        damaged[at] = char(damaged[at] ^ 0x01);
        expectFailure<CryptoAuthenticationError>(damaged, key, cryptotexts::authenticationFailed);
    }
    expectFailure<CryptoAuthenticationError>(blob, SyncCrypto::randomKey(),
                                             cryptotexts::authenticationFailed);
    expectFailure<CryptoAuthenticationError>(blob.left(blob.size() - 1), key,
                                             cryptotexts::authenticationFailed);
    expectFailure<CryptoAuthenticationError>(blob + 'x', key, cryptotexts::authenticationFailed);
}

TEST(SealedBlob, KeysOfAnotherLengthAreRefused) {
    const SecretBytes shortKey(16, 0x11);
    EXPECT_THROW(SyncCrypto::encrypt(shortKey, QByteArray("x")), CryptoArgumentError);
    const QByteArray blob = SyncCrypto::encrypt(SyncCrypto::randomKey(), QByteArray("x"));
    EXPECT_THROW(SyncCrypto::decrypt(blob, shortKey), CryptoArgumentError);
}

TEST(RandomKey, Gives32FreshBytes) {
    std::set<QByteArray> keys;
    for (int i = 0; i < 50; ++i) {
        const SecretBytes key = SyncCrypto::randomKey();
        ASSERT_EQ(key.size(), 32u);
        keys.insert(bytesOf(key));
    }
    EXPECT_EQ(keys.size(), 50u);
}
