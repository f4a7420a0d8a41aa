#include "core/sync/crypto/RecoveryKey.h"

#include "core/sync/crypto/CryptoErrors.h"
#include "core/sync/crypto/CryptoTexts.h"
#include "core/sync/crypto/SyncCrypto.h"

#include <QByteArray>

namespace vellis {

namespace {

constexpr int kGroupLength = 4;
constexpr QChar kGroupSeparator = u'.';

// Wipes a QByteArray that held secret bytes when the scope ends, however it ends.
struct WipedOnExit {
    QByteArray& bytes;
    ~WipedOnExit() { wipe(bytes); }
};

}  // namespace

QString encodeRecoveryKey(const SecretBytes& key) {
    QByteArray raw(reinterpret_cast<const char*>(key.data()), qsizetype(key.size()));
    WipedOnExit wipeRaw{raw};
    QByteArray base64 = raw.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    WipedOnExit wipeBase64{base64};
    QString text;
    text.reserve(base64.size() + base64.size() / kGroupLength);
    for (qsizetype i = 0; i < base64.size(); ++i) {
        if (i > 0 && i % kGroupLength == 0) text.append(kGroupSeparator);
        text.append(QLatin1Char(base64[i]));
    }
    return text;
}

SecretBytes decodeRecoveryKey(const QString& text) {
    QByteArray cleaned;
    WipedOnExit wipeCleaned{cleaned};
    cleaned.reserve(text.size() + 3);
    for (const QChar c : text) {
        if (c.isSpace() || c == kGroupSeparator) continue;
        // Nothing outside ASCII is base64.
        if (c.unicode() > 0x7f) throw RecoveryKeyFormatError(cryptotexts::recoveryKeyNotBase64);
        char ascii = char(c.unicode());
        if (ascii == '+') ascii = '-';
        if (ascii == '/') ascii = '_';
        cleaned.append(ascii);
    }
    while (cleaned.size() % kGroupLength != 0) cleaned.append('=');

    auto decoded = QByteArray::fromBase64Encoding(
        cleaned, QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
    WipedOnExit wipeDecoded{decoded.decoded};
    if (decoded.decodingStatus != QByteArray::Base64DecodingStatus::Ok)
        throw RecoveryKeyFormatError(cryptotexts::recoveryKeyNotBase64);
    if (decoded.decoded.size() != qsizetype(SyncCrypto::keyLength))
        throw RecoveryKeyFormatError(cryptotexts::recoveryKeyWrongLength);
    return SecretBytes(decoded.decoded.begin(), decoded.decoded.end());
}

}  // namespace vellis
