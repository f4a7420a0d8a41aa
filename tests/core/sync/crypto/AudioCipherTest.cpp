#include "CryptoTestSupport.h"
#include "FileSizeLimit.h"
#include "QtPrinting.h"
#include "TestSupport.h"
#include "core/sync/crypto/AudioCipher.h"
#include "core/sync/crypto/CryptoErrors.h"
#include "core/sync/crypto/CryptoTexts.h"
#include "core/sync/crypto/SyncCrypto.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <gtest/gtest.h>

#include <functional>

using namespace vellis;
using vellis::testing::readFileBytes;
using vellis::testing::TempFolder;
using vellis::testing::writeFileBytes;

namespace {

constexpr qsizetype kChunk = 4 * 1024 * 1024;
constexpr qsizetype kHeader = 9;

QByteArray patterned(qsizetype size) {
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i) bytes[i] = char((i * 31) ^ (i >> 9));
    return bytes;
}

// Where each frame of an encrypted file starts and how long it is, read from its length fields.
struct Frame {
    qsizetype offset;
    qsizetype length;
    char flag;
};

QList<Frame> framesOf(const QByteArray& file) {
    QList<Frame> frames;
    for (qsizetype at = kHeader; at + 5 <= file.size();) {
        const auto sealed = qsizetype(qFromBigEndian<quint32>(file.constData() + at + 1));
        frames.append({at, 5 + sealed, file[at]});
        at += 5 + sealed;
    }
    return frames;
}

class AudioCipherTest : public ::testing::Test {
protected:
    QString path(const QString& name) const { return _folder.file(name); }

    QByteArray encrypt(const QByteArray& plain) {
        writeFileBytes(path("plain.m4a"), plain);
        AudioCipher::encryptFile(path("plain.m4a"), path("backup.vlab"), _key);
        return readFileBytes(path("backup.vlab"));
    }

    QByteArray decrypt(const QByteArray& encrypted) {
        writeFileBytes(path("in.vlab"), encrypted);
        AudioCipher::decryptFile(path("in.vlab"), path("restored.m4a"), _key);
        return readFileBytes(path("restored.m4a"));
    }

    // Decrypts and expects the error type and message, and no restored file.
    template <class Error>
    void expectDecryptFails(const QByteArray& encrypted, const QString& message) {
        QFile::remove(path("restored.m4a"));
        try {
            decrypt(encrypted);
            ADD_FAILURE() << "decrypted";
        } catch (const Error& error) {
            EXPECT_EQ(error.message(), message);
        } catch (const std::exception& error) {
            ADD_FAILURE() << "unexpected " << errorTypeName(error).toStdString() << ": " << error.what();
        }
        EXPECT_EQ(QDir(_folder.path()).entryList({"restored*", ".restored*"}, QDir::Files | QDir::Hidden),
                  QStringList())
            << "a partial or temporary file was left behind";
    }

    TempFolder _folder;
    SecretBytes _key = SyncCrypto::randomKey();
};

}  // namespace

TEST_F(AudioCipherTest, EmptyInputIsOneFinalFrameOf42Bytes) {
    const QByteArray encrypted = encrypt(QByteArray());
    ASSERT_EQ(encrypted.size(), 42);
    EXPECT_EQ(encrypted.left(9), QByteArray::fromHex("564c41420100400000"));  // "VLAB", 1, 4 MiB
    EXPECT_EQ(encrypted.mid(9, 5), QByteArray::fromHex("010000001c"));        // final, L = 28
    EXPECT_EQ(decrypt(encrypted), QByteArray());
    EXPECT_TRUE(QFileInfo::exists(path("restored.m4a")));
}

TEST_F(AudioCipherTest, ChunkBoundariesGiveExactSizesAndFrames) {
    struct Row {
        qsizetype plainSize;
        QList<qsizetype> sealedLengths;
    };
    const Row rows[] = {
        {1, {1 + 28}},
        {kChunk - 1, {kChunk - 1 + 28}},
        {kChunk, {kChunk + 28}},
        {kChunk + 1, {kChunk + 28, 1 + 28}},
        {2 * kChunk, {kChunk + 28, kChunk + 28}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.plainSize);
        const QByteArray plain = patterned(row.plainSize);
        const QByteArray encrypted = encrypt(plain);
        qsizetype expectedSize = kHeader;
        for (const qsizetype sealed : row.sealedLengths) expectedSize += 5 + sealed;
        EXPECT_EQ(encrypted.size(), expectedSize);
        const QList<Frame> frames = framesOf(encrypted);
        ASSERT_EQ(frames.size(), row.sealedLengths.size());
        for (qsizetype i = 0; i < frames.size(); ++i) {
            EXPECT_EQ(frames[i].length, 5 + row.sealedLengths[i]);
            EXPECT_EQ(frames[i].flag, i + 1 == frames.size() ? 1 : 0);
        }
        EXPECT_EQ(decrypt(encrypted), plain);
    }
}

TEST_F(AudioCipherTest, ReadsAFileWrittenByAnIndependentImplementation) {
    // Made with Python's cryptography package: key 32 × 0x42, frames "hello " (index 0) and "vellis"
    // (index 1, final) under nonces of 12 × the frame index, each bound to index ‖ flag.
    _key = SecretBytes(32, 0x42);
    const QByteArray file = QByteArray::fromHex(
        "564c414201004000000000000022000000000000000000000000"
        "9cd7939533ac32b118a155ade4f22b0d05241dd04154"
        "0100000022010101010101010101010101"
        "5bccda6bfd279e68018fc0956c0a1742643dbc0e2463");
    EXPECT_EQ(decrypt(file), "hello vellis");
}

TEST_F(AudioCipherTest, TheChunkSizeFieldIsNotChecked) {
    QByteArray encrypted = encrypt("short recording");
    qToBigEndian<quint32>(1024, encrypted.data() + 5);
    EXPECT_EQ(decrypt(encrypted), "short recording");
}

TEST_F(AudioCipherTest, DamagedFilesFailWithTheirOwnErrorAndRestoreNothing) {
    using Edit = std::function<void(QByteArray&, const QList<Frame>&)>;
    const auto auth = QString::fromUtf8(cryptotexts::authenticationFailed);
    const auto unexpectedEnd = QString::fromUtf8(cryptotexts::audioUnexpectedEnd);
    enum class Kind { format, authentication, argument };
    struct Row {
        const char* name;
        Edit edit;
        Kind kind;
        QString message;
    };
    constexpr Kind format = Kind::format;
    constexpr Kind authentication = Kind::authentication;
    const auto setLength = [](QByteArray& file, const Frame& frame, quint32 length) {
        qToBigEndian(length, file.data() + frame.offset + 1);
    };
    const Row rows[] = {
        {"flipped nonce byte",
         [](QByteArray& f, auto& fr) { f[fr[0].offset + 5] = char(f[fr[0].offset + 5] ^ 1); }, authentication,
         auth},
        {"flipped ciphertext byte",
         [](QByteArray& f, auto& fr) { f[fr[1].offset + 100] = char(f[fr[1].offset + 100] ^ 1); },
         authentication, auth},
        {"flipped tag byte", [](QByteArray& f, auto&) { f[f.size() - 1] = char(f[f.size() - 1] ^ 1); },
         authentication, auth},
        {"frames swapped",
         [](QByteArray& f, auto& fr) {
             const QByteArray first = f.mid(fr[0].offset, fr[0].length);
             f.replace(fr[0].offset, fr[0].length, f.mid(fr[1].offset, fr[1].length));
             f.replace(fr[1].offset, fr[1].length, first);
         },
         authentication, auth},
        {"middle frame dropped", [](QByteArray& f, auto& fr) { f.remove(fr[1].offset, fr[1].length); },
         authentication, auth},
        {"first frame repeated",
         [](QByteArray& f, auto& fr) { f.insert(fr[1].offset, f.mid(fr[0].offset, fr[0].length)); },
         authentication, auth},
        {"final flag cleared", [](QByteArray& f, auto& fr) { f[fr[2].offset] = 0; }, authentication, auth},
        {"first frame flagged final", [](QByteArray& f, auto& fr) { f[fr[0].offset] = 1; }, authentication,
         auth},
        {"middle frame flagged 2", [](QByteArray& f, auto& fr) { f[fr[1].offset] = 2; }, format,
         cryptotexts::audioBadFinalFlag},
        {"last frame flagged 255", [](QByteArray& f, auto& fr) { f[fr[2].offset] = char(255); }, format,
         cryptotexts::audioBadFinalFlag},
        {"last frame dropped", [](QByteArray& f, auto& fr) { f.truncate(fr[2].offset); }, format,
         cryptotexts::audioNoFinalFrame},
        {"header only", [](QByteArray& f, auto&) { f.truncate(9); }, format, cryptotexts::audioNoFinalFrame},
        {"cut inside the last frame", [](QByteArray& f, auto&) { f.chop(1); }, format, unexpectedEnd},
        {"cut inside a length", [](QByteArray& f, auto& fr) { f.truncate(fr[1].offset + 3); }, format,
         unexpectedEnd},
        {"cut inside the header", [](QByteArray& f, auto&) { f.truncate(5); }, format, unexpectedEnd},
        {"empty file", [](QByteArray& f, auto&) { f.clear(); }, format, cryptotexts::audioEmpty},
        {"one byte appended", [](QByteArray& f, auto&) { f.append('\0'); }, format,
         cryptotexts::audioTrailingData},
        {"other magic", [](QByteArray& f, auto&) { f[3] = 'C'; }, format, cryptotexts::audioBadMagic},
        {"version 2", [](QByteArray& f, auto&) { f[4] = 2; }, format,
         "Unsupported encrypted audio version 2"},
        {"version 255", [](QByteArray& f, auto&) { f[4] = char(255); }, format,
         "Unsupported encrypted audio version 255"},
        {"length one past a chunk", [=](QByteArray& f, auto& fr) { setLength(f, fr[0], kChunk + 28 + 1); },
         format, cryptotexts::audioFrameTooLarge},
        {"length of 4 GiB", [=](QByteArray& f, auto& fr) { setLength(f, fr[2], 0xffffffffu); }, format,
         cryptotexts::audioFrameTooLarge},
        {"length past the end of the file",
         [=](QByteArray& f, auto& fr) { setLength(f, fr[2], kChunk + 28); }, format, unexpectedEnd},
        {"length below nonce and tag",
         [=](QByteArray& f, auto& fr) {
             setLength(f, fr[2], 27);
             f.truncate(fr[2].offset + 5 + 27);
         },
         Kind::argument, cryptotexts::sealedTooShort},
    };
    // Three frames, so that a middle frame can go missing.
    const QByteArray plain = patterned(2 * kChunk + 100);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        QByteArray encrypted = encrypt(plain);
        const QList<Frame> frames = framesOf(encrypted);
        ASSERT_EQ(frames.size(), 3);
        row.edit(encrypted, frames);
        switch (row.kind) {
            case Kind::format:
                expectDecryptFails<EncryptedAudioFormatError>(encrypted, row.message);
                break;
            case Kind::authentication:
                expectDecryptFails<CryptoAuthenticationError>(encrypted, row.message);
                break;
            case Kind::argument:
                expectDecryptFails<CryptoArgumentError>(encrypted, row.message);
                break;
        }
    }
}

TEST_F(AudioCipherTest, AnotherAccountsKeyFailsAuthentication) {
    const QByteArray encrypted = encrypt(patterned(1000));
    _key = SyncCrypto::randomKey();
    expectDecryptFails<CryptoAuthenticationError>(encrypted, cryptotexts::authenticationFailed);
}

TEST_F(AudioCipherTest, AFailedDecryptionLeavesAnEarlierFileUntouched) {
    const QByteArray encrypted = encrypt(patterned(kChunk + 10));
    writeFileBytes(path("restored.m4a"), "earlier recording");
    QByteArray damaged = encrypted;
    damaged[damaged.size() - 1] = char(damaged[damaged.size() - 1] ^ 1);
    writeFileBytes(path("in.vlab"), damaged);
    EXPECT_THROW(AudioCipher::decryptFile(path("in.vlab"), path("restored.m4a"), _key),
                 CryptoAuthenticationError);
    EXPECT_EQ(readFileBytes(path("restored.m4a")), "earlier recording");
}

TEST_F(AudioCipherTest, MissingOrUnwritableFilesAreFileErrorsWithoutOutput) {
    EXPECT_THROW(AudioCipher::encryptFile(path("absent.m4a"), path("backup.vlab"), _key), CryptoFileError);
    EXPECT_FALSE(QFileInfo::exists(path("backup.vlab")));
    EXPECT_THROW(AudioCipher::decryptFile(path("absent.vlab"), path("restored.m4a"), _key), CryptoFileError);
    EXPECT_FALSE(QFileInfo::exists(path("restored.m4a")));
    writeFileBytes(path("plain.m4a"), "x");
    EXPECT_THROW(AudioCipher::encryptFile(path("plain.m4a"), path("no-folder/backup.vlab"), _key),
                 CryptoFileError);
}

// The disk fills up part-way through a frame: the caller hears why, and a file already at the
// target keeps its bytes.
TEST_F(AudioCipherTest, AFullDiskIsAFileErrorThatSaysWhyAndKeepsTheEarlierFile) {
    const QByteArray plain = patterned(kChunk + 10);
    writeFileBytes(path("in.vlab"), encrypt(plain));
    struct Row {
        const char* name;
        std::function<void()> run;
        QString target;
    };
    const Row rows[] = {
        {"encrypting", [&] { AudioCipher::encryptFile(path("plain.m4a"), path("backup.vlab"), _key); },
         path("backup.vlab")},
        {"decrypting", [&] { AudioCipher::decryptFile(path("in.vlab"), path("restored.m4a"), _key); },
         path("restored.m4a")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        writeFileBytes(row.target, "earlier file");
        const QStringList entriesBefore = QDir(_folder.path()).entryList(QDir::Files | QDir::Hidden);
        std::optional<QString> failure;
        {
            vellis::testing::FileSizeLimit limit(1 << 20);
            ASSERT_TRUE(limit.isActive());
            try {
                row.run();
            } catch (const CryptoFileError& error) {
                failure = error.message();
            }
        }
        ASSERT_TRUE(failure) << "the write answered success";
        EXPECT_EQ(*failure, "Could not write " + row.target + ": File too large");
        EXPECT_EQ(readFileBytes(row.target), "earlier file");
        EXPECT_EQ(QDir(_folder.path()).entryList(QDir::Files | QDir::Hidden), entriesBefore);
    }
}
