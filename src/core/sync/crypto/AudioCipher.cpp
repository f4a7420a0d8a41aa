#include "core/sync/crypto/AudioCipher.h"

#include "base/framework/AtomicFileWriter.h"
#include "core/sync/crypto/CryptoErrors.h"
#include "core/sync/crypto/CryptoTexts.h"
#include "core/sync/crypto/EncryptedAudioFormat.h"
#include "core/sync/crypto/GcmSeal.h"

#include <QFile>
#include <QtEndian>

#include <array>
#include <cstring>

namespace vellis {

namespace {

namespace format = encryptedaudio;

[[noreturn]] void failFormat(const QString& message) {
    throw EncryptedAudioFormatError(message);
}

[[noreturn]] void failFile(const QString& action, const QFileDevice& file) {
    throw CryptoFileError(
        QStringLiteral("Could not %1 %2: %3").arg(action, file.fileName(), file.errorString()));
}

std::array<std::uint8_t, 5> frameAssociatedData(std::uint32_t index, bool isFinal) {
    std::array<std::uint8_t, 5> data{};
    qToBigEndian(index, data.data());
    data[4] = isFinal ? 1 : 0;
    return data;
}

char* charsOf(SecretBytes& bytes) {
    return reinterpret_cast<char*>(bytes.data());
}

void openToRead(QFile& file) {
    if (!file.open(QIODevice::ReadOnly)) failFile(QStringLiteral("open"), file);
}

// Reads until `count` bytes have arrived or the file ends; answers how many arrived.
qint64 readUpTo(QFile& file, char* into, qint64 count) {
    qint64 gathered = 0;
    while (gathered < count) {
        const qint64 got = file.read(into + gathered, count - gathered);
        if (got < 0) failFile(QStringLiteral("read"), file);
        if (got == 0) break;
        gathered += got;
    }
    return gathered;
}

// Exactly `count` bytes into `into`. False when the file ended before the first byte and
// `endAllowed` (the header, a frame's flag, the check for trailing data); any other short read
// is damage.
bool readExactly(QFile& file, char* into, qint64 count, bool endAllowed) {
    const qint64 got = readUpTo(file, into, count);
    if (got == 0 && count > 0 && endAllowed) return false;
    if (got < count) failFormat(cryptotexts::audioUnexpectedEnd);
    return true;
}

void writeHeader(AtomicFileWriter& target) {
    std::array<char, format::headerLength> header{};
    std::memcpy(header.data(), format::magic, format::magicLength);
    header[format::magicLength] = char(format::version);
    qToBigEndian(format::chunkSize, header.data() + format::magicLength + 1);
    target.write(QByteArrayView(header.data(), qsizetype(header.size())));
}

// `frame` holds room for the nonce, then the chunk; it is sealed in place and written.
void writeFrame(AtomicFileWriter& target, const SecretBytes& key, std::uint32_t index, bool isFinal,
                SecretBytes& frame) {
    gcmSealInPlace(key, frame, frameAssociatedData(index, isFinal));
    std::array<char, format::frameHeadLength> head{};
    head[0] = isFinal ? 1 : 0;
    qToBigEndian(std::uint32_t(frame.size()), head.data() + 1);
    target.write(QByteArrayView(head.data(), qsizetype(head.size())));
    target.write(QByteArrayView(charsOf(frame), qsizetype(frame.size())));
}

void verifyHeader(const std::array<char, format::headerLength>& header) {
    if (std::memcmp(header.data(), format::magic, format::magicLength) != 0)
        failFormat(cryptotexts::audioBadMagic);
    const auto version = std::uint8_t(header[format::magicLength]);
    if (version != format::version)
        failFormat(cryptotexts::audioUnsupportedVersion + QString::number(version));
}

void encrypt(const QString& plainPath, const QString& encryptedPath, const SecretBytes& audioKey) {
    QFile source(plainPath);
    openToRead(source);
    AtomicFileWriter target(encryptedPath);
    writeHeader(target);

    // One buffer carries each chunk through sealing; a single byte read ahead tells whether the
    // chunk in hand is the last.
    SecretBytes frame;
    frame.reserve(gcmNonceLength + format::chunkSize + gcmTagLength);
    frame.resize(gcmNonceLength + format::chunkSize);
    char* const chunk = charsOf(frame) + gcmNonceLength;
    qint64 filled = readUpTo(source, chunk, format::chunkSize);
    for (std::uint32_t index = 0;; ++index) {
        char ahead = 0;
        const bool isFinal = filled < qint64(format::chunkSize) || readUpTo(source, &ahead, 1) == 0;
        frame.resize(gcmNonceLength + std::size_t(filled));
        writeFrame(target, audioKey, index, isFinal, frame);
        if (isFinal) break;
        frame.resize(gcmNonceLength + format::chunkSize);
        chunk[0] = ahead;
        filled = 1 + readUpTo(source, chunk + 1, format::chunkSize - 1);
    }
    target.commit();
}

void decrypt(const QString& encryptedPath, const QString& plainPath, const SecretBytes& audioKey) {
    QFile source(encryptedPath);
    openToRead(source);
    AtomicFileWriter target(plainPath);

    std::array<char, format::headerLength> header{};
    if (!readExactly(source, header.data(), qint64(header.size()), true)) failFormat(cryptotexts::audioEmpty);
    verifyHeader(header);

    SecretBytes frame;
    for (std::uint32_t index = 0;; ++index) {
        char flag = 0;
        if (!readExactly(source, &flag, 1, true)) failFormat(cryptotexts::audioNoFinalFrame);
        // Only 0 and 1 are written; any other byte would pass as "not final" and still open.
        if (flag != 0 && flag != 1) failFormat(cryptotexts::audioBadFinalFlag);
        const bool isFinal = flag == 1;
        std::array<char, 4> lengthField{};
        readExactly(source, lengthField.data(), qint64(lengthField.size()), false);
        const auto sealedLength = qFromBigEndian<std::uint32_t>(lengthField.data());
        if (sealedLength > format::maxSealedLength) failFormat(cryptotexts::audioFrameTooLarge);
        frame.resize(sealedLength);
        readExactly(source, charsOf(frame), sealedLength, false);
        gcmOpenInPlace(audioKey, frame, frameAssociatedData(index, isFinal));
        target.write(
            QByteArrayView(charsOf(frame) + gcmNonceLength, qsizetype(frame.size() - gcmNonceLength)));
        if (isFinal) break;
    }
    char trailing = 0;
    if (readExactly(source, &trailing, 1, true)) failFormat(cryptotexts::audioTrailingData);
    target.commit();
}

}  // namespace

void AudioCipher::encryptFile(const QString& plainPath, const QString& encryptedPath,
                              const SecretBytes& audioKey) {
    try {
        encrypt(plainPath, encryptedPath, audioKey);
    } catch (const FileWriteError& error) {
        throw CryptoFileError(error.message());
    }
}

void AudioCipher::decryptFile(const QString& encryptedPath, const QString& plainPath,
                              const SecretBytes& audioKey) {
    try {
        decrypt(encryptedPath, plainPath, audioKey);
    } catch (const FileWriteError& error) {
        throw CryptoFileError(error.message());
    }
}

}  // namespace vellis
