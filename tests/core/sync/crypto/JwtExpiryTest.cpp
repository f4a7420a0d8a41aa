#include "QtPrinting.h"
#include "TestSupport.h"
#include "core/sync/crypto/JwtExpiry.h"

#include <gtest/gtest.h>

#include <optional>

using namespace vellis;

namespace {

QString tokenWithPayload(const QByteArray& payload) {
    const auto base64url = QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals;
    return QString::fromLatin1(QByteArray(R"({"alg":"HS256","typ":"JWT"})").toBase64(base64url) + '.' +
                               payload.toBase64(base64url) + ".c2lnbmF0dXJl");
}

std::optional<qint64> expirySeconds(const QString& token) {
    const auto expiry = jwtExpiry(token);
    if (!expiry) return std::nullopt;
    EXPECT_EQ(expiry->timeSpec(), Qt::UTC);
    return expiry->toSecsSinceEpoch();
}

}  // namespace

TEST(JwtExpiry, ReadsTheExpiryClaimInWholeSeconds) {
    struct Row {
        QByteArray payload;
        qint64 expected;
    };
    const Row rows[] = {
        {R"({"sub":"u1","exp":1767225600})", 1767225600},
        {R"({"exp":1767225600.999})", 1767225600},
        {R"({"exp":1.7672256e9})", 1767225600},
        {R"({"exp":0})", 0},
        {R"({"exp":-1.5})", -1},
        {R"( {"exp" : 42, "exp2": "x"} )", 42},
        {"{\"name\":\"J\xc3\xbcrgen\",\"exp\":7}", 7},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.payload.toStdString());
        EXPECT_EQ(expirySeconds(tokenWithPayload(row.payload)), row.expected);
    }
}

TEST(JwtExpiry, PayloadLengthsNeedingPaddingAllDecode) {
    for (const QByteArray& payload :
         {QByteArray(R"({"exp":1})"), QByteArray(R"({"exp":12})"), QByteArray(R"({"exp":123})")}) {
        SCOPED_TRACE(payload.toStdString());
        EXPECT_TRUE(jwtExpiry(tokenWithPayload(payload)).has_value());
    }
}

TEST(JwtExpiry, AnythingElseAnswersNothingWithoutThrowing) {
    const QString valid = tokenWithPayload(R"({"exp":1767225600})");
    const QStringList parts = valid.split(u'.');
    const QString rejected[] = {
        QString(),
        QStringLiteral("."),
        QStringLiteral(".."),
        parts[0] + u'.' + parts[1],
        valid + QStringLiteral(".extra"),
        parts[0] + QStringLiteral(".!!!!.") + parts[2],
        parts[0] + QStringLiteral(".A.") + parts[2],  // a length that no padding makes whole
        parts[0] + u'.' + parts[1] + QStringLiteral("é.") + parts[2],
        tokenWithPayload("not json"),
        tokenWithPayload(R"(["exp",1])"),
        tokenWithPayload(R"("exp")"),
        tokenWithPayload("1767225600"),
        tokenWithPayload(R"({"sub":"u1"})"),
        tokenWithPayload(R"({"exp":"1767225600"})"),
        tokenWithPayload(R"({"exp":null})"),
        tokenWithPayload(R"({"exp":true})"),
        tokenWithPayload(R"({"exp":{"at":1}})"),
        tokenWithPayload(R"({"exp":1e300})"),
        tokenWithPayload(R"({"exp":-1e300})"),
        tokenWithPayload(R"({"exp":18446744073709551615})"),
        tokenWithPayload(R"({"exp":1767225600)"),
        tokenWithPayload("{\"exp\":1,\"name\":\"\xff\"}"),  // not UTF-8
    };
    for (const QString& token : rejected) {
        SCOPED_TRACE(token);
        EXPECT_EQ(jwtExpiry(token), std::nullopt);
    }
}
