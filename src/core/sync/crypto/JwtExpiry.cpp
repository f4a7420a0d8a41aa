#include "core/sync/crypto/JwtExpiry.h"

#include <QByteArray>
#include <QStringDecoder>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdint>

namespace vellis {

namespace {

// The range of instants the program represents: ±100,000,000 days around the epoch.
constexpr double kLimitSeconds = 8.64e12;

std::optional<QByteArray> decodeBase64Url(QString part) {
    while (part.size() % 4 != 0) part.append(u'=');
    // Latin-1 turns anything outside ASCII into a byte the strict decoder refuses.
    auto decoded = QByteArray::fromBase64Encoding(
        part.toLatin1(), QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
    if (decoded.decodingStatus != QByteArray::Base64DecodingStatus::Ok) return std::nullopt;
    return decoded.decoded;
}

std::optional<std::string> strictUtf8(const QByteArray& bytes) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(bytes);
    if (decoder.hasError()) return std::nullopt;
    return text.toStdString();
}

std::optional<QDateTime> expiryOf(const QString& token) {
    const QStringList parts = token.split(u'.');
    if (parts.size() != 3) return std::nullopt;
    const auto payload = decodeBase64Url(parts[1]);
    if (!payload) return std::nullopt;
    const auto text = strictUtf8(*payload);
    if (!text) return std::nullopt;
    const auto json = nlohmann::json::parse(*text, nullptr, false);
    if (!json.is_object()) return std::nullopt;
    const auto exp = json.find("exp");
    if (exp == json.end() || !exp->is_number()) return std::nullopt;

    double seconds = 0;
    if (exp->is_number_integer() && !exp->is_number_unsigned())
        seconds = double(exp->get<std::int64_t>());
    else if (exp->is_number_unsigned())
        seconds = double(exp->get<std::uint64_t>());
    else
        seconds = std::trunc(exp->get<double>());
    if (!std::isfinite(seconds) || std::abs(seconds) > kLimitSeconds) return std::nullopt;
    return QDateTime::fromSecsSinceEpoch(qint64(seconds), Qt::UTC);
}

}  // namespace

std::optional<QDateTime> jwtExpiry(const QString& token) noexcept {
    try {
        return expiryOf(token);
    } catch (const std::exception&) {
        return std::nullopt;  // a token that cannot be read has no expiry
    }
}

}  // namespace vellis
