/*
 * Takes changesets through gzip-compressed JSON and through the encrypted text around it, and
 * checks what each layer refuses. Most tests start from one row that holds text, a real number,
 * whole numbers, a null and clocks, because these kinds must survive the trip. The changeset and
 * snapshot decoders get the same payloads, since they differ in the versions they accept. Opening
 * a page returns its error beside the changesets already opened, whereas the decoders and the
 * opening of a snapshot throw.
 */
#include "TestSupport.h"
#include "core/sync/codec/ChangesetCodec.h"
#include "core/sync/codec/Gzip.h"
#include "core/sync/codec/InteropFixture.h"
#include "core/sync/codec/SealedPayloads.h"
#include "core/sync/crypto/CryptoErrors.h"
#include "core/sync/crypto/CryptoTestSupport.h"
#include "core/sync/crypto/SyncCrypto.h"
#include "replication/HlcErrors.h"

#include <gtest/gtest.h>

#include <QCoro/QCoroTask>

#include <functional>

namespace vellis {
namespace {

using testing::countingKey;
using testing::runTask;
using Json = nlohmann::ordered_json;

// Packs hand-written JSON so that a decoder gets past decompression and meets the fault meant for
// a deeper layer.
QByteArray gzipOf(const std::string& text) {
    return gzipCompress(QByteArray::fromStdString(text));
}

const QString kClock = QStringLiteral("2025-03-04T10:15:30.123Z-001A-node-a");

// The columns hlc and modified hold the same clock, so only the column name can explain why they
// decode differently. The position is a whole value stored as a real number, which would show a
// codec that writes 1000.0 as an integer.
CrdtChangeset oneNotebook() {
    return {{QStringLiteral("notebooks"),
             {CrdtRecord{{QStringLiteral("id"), QStringLiteral("nb-1")},
                         {QStringLiteral("name"), QStringLiteral("Notes")},
                         {QStringLiteral("position"), 1000.0},
                         {QStringLiteral("created_at"), qint64(5)},
                         {QStringLiteral("deleted_at"), std::monostate{}},
                         {QStringLiteral("is_deleted"), qint64(0)},
                         {QStringLiteral("hlc"), Hlc::parse(kClock)},
                         {QStringLiteral("node_id"), QStringLiteral("node-a")},
                         {QStringLiteral("modified"), Hlc::parse(kClock)}}}}};
}

TEST(ChangesetCodec, WritesVersionFirstAndAnEmptyChangesetAsAnEmptyTableMap) {
    EXPECT_EQ(gzipDecompress(ChangesetCodec::encode({})), QByteArray(R"({"v":1,"tables":{}})"));
    // Compares compressed bytes, so this also needs gzip output that is the same for equal input.
    EXPECT_EQ(ChangesetCodec::encode(oneNotebook()), SnapshotCodec::encode(oneNotebook()));
    // The 16 characters are exactly {"v":1,"tables": and so fix the order of the two keys.
    EXPECT_EQ(gzipDecompress(ChangesetCodec::encode(oneNotebook())).left(16),
              QByteArray(R"({"v":1,"tables":)"));
}

TEST(ChangesetCodec, KeepsValueKindsAndParsesOnlyHlcBackIntoAClock) {
    const CrdtChangeset decoded = ChangesetCodec::decode(ChangesetCodec::encode(oneNotebook()));
    ASSERT_EQ(decoded.size(), 1u);
    const CrdtRecord& row = decoded[0].records.at(0);
    // std::get throws when the variant holds another type, so these lines check the kind as well
    // as the value.
    EXPECT_EQ(std::get<double>(*row.find(QStringLiteral("position"))), 1000.0);
    EXPECT_EQ(std::get<qint64>(*row.find(QStringLiteral("created_at"))), 5);
    EXPECT_TRUE(std::holds_alternative<std::monostate>(*row.find(QStringLiteral("deleted_at"))));
    EXPECT_EQ(std::get<Hlc>(*row.find(QStringLiteral("hlc"))), Hlc::parse(kClock));
    // A clock in any other column travels as its text.
    EXPECT_EQ(std::get<QString>(*row.find(QStringLiteral("modified"))), kClock);
}

// Each decoder's verdict on a payload: nullopt when it decodes, else the error's text.
struct VersionCase {
    const char* payload;
    std::optional<QString> changesetError;
    std::optional<QString> snapshotError;
};

class CodecVersions : public ::testing::TestWithParam<VersionCase> {};

// Accepts the decode function as a value, so both codecs run through the same code, and drops the
// decoded rows. Only VellisError becomes text; an exception of another kind leaves here and fails
// the test.
template <class Decode>
std::optional<QString> verdict(Decode decode, const QByteArray& compressed) {
    try {
        decode(compressed);
        return std::nullopt;
    } catch (const VellisError& error) {
        return error.message();
    }
}

TEST_P(CodecVersions, AcceptOrRefuseAsTheVersionRulesSay) {
    const QByteArray compressed = gzipOf(GetParam().payload);
    EXPECT_EQ(verdict(ChangesetCodec::decode, compressed), GetParam().changesetError);
    EXPECT_EQ(verdict(SnapshotCodec::decode, compressed), GetParam().snapshotError);
}

// The number 1.0 passes as version 1, while the text "1" is refused, and the message shows the
// value as JSON, quotes included. An object without v still decodes as a changeset; as a snapshot
// it is refused with the same message as an explicit null.
INSTANTIATE_TEST_SUITE_P(
    Table, CodecVersions,
    ::testing::Values(
        VersionCase{R"({"v":1,"tables":{}})", std::nullopt, std::nullopt},
        VersionCase{R"({"v":1.0,"tables":{}})", std::nullopt, std::nullopt},
        VersionCase{R"({"v":2,"tables":{}})", QStringLiteral("UnsupportedChangesetVersion(2)"),
                    QStringLiteral("UnsupportedSnapshotVersion(2)")},
        VersionCase{R"({"v":"1","tables":{}})", QStringLiteral("UnsupportedChangesetVersion(\"1\")"),
                    QStringLiteral("UnsupportedSnapshotVersion(\"1\")")},
        VersionCase{R"({"v":null,"tables":{}})", QStringLiteral("UnsupportedChangesetVersion(null)"),
                    QStringLiteral("UnsupportedSnapshotVersion(null)")},
        VersionCase{R"({"notes":[]})", std::nullopt, QStringLiteral("UnsupportedSnapshotVersion(null)")}));

TEST(ChangesetCodec, RefusesEachBrokenLayer) {
    // The first case cuts 6 bytes from this. A gzip stream ends in 8 bytes of checksum and length,
    // so the compressed data itself stays whole and the decoder has to notice the incomplete
    // trailer.
    const QByteArray whole = ChangesetCodec::encode(oneNotebook());
    // Each decode is wrapped in a function so that it runs inside EXPECT_THROW, under the name of
    // its case.
    const std::vector<std::pair<const char*, std::function<void()>>> cases{
        {"truncated gzip", [&] { ChangesetCodec::decode(whole.left(whole.size() - 6)); }},
        {"not gzip", [&] { ChangesetCodec::decode("plain text"); }},
        {"bad UTF-8",
         [&] { ChangesetCodec::decode(gzipCompress("{\"v\":1,\"tables\":{\"a\":[{\"x\":\"\xff\"}]}}")); }},
        {"not JSON", [&] { ChangesetCodec::decode(gzipOf("{\"v\":1,")); }},
        {"array at the top", [&] { ChangesetCodec::decode(gzipOf("[]")); }},
        {"tables not an object", [&] { ChangesetCodec::decode(gzipOf(R"({"v":1,"tables":[]})")); }},
        {"rows not a list", [&] { ChangesetCodec::decode(gzipOf(R"({"v":1,"tables":{"notes":{}}})")); }},
        {"bad clock",
         [&] { ChangesetCodec::decode(gzipOf(R"({"v":1,"tables":{"notes":[{"hlc":"soon"}]}})")); }},
    };
    for (const auto& [name, decode] : cases) {
        SCOPED_TRACE(name);
        EXPECT_THROW(decode(), VellisError);
    }
}

// Opens a fixed text instead of one sealed here. A change made alike to sealing and opening would
// pass a round trip but fails on this one.
TEST(SealedPayloads, OpenTheIndependentlySealedFixture) {
    const SecretBytes key = testing::secretFromHex(testing::interop::keyHex);
    const CrdtChangeset opened =
        SealedPayloads::openSnapshot(key, QString::fromLatin1(testing::interop::sealedText));
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[0].table, QStringLiteral("notebooks"));
    // A table without rows must still be listed after opening.
    EXPECT_TRUE(opened[1].records.empty());
    const CrdtRecord& row = opened[0].records.at(0);
    EXPECT_EQ(std::get<QString>(*row.find(QStringLiteral("name"))),
              QString::fromUtf8("Notes été \U0001F3B5"));
    EXPECT_EQ(std::get<double>(*row.find(QStringLiteral("position"))), 1000.0);
    EXPECT_EQ(std::get<qint64>(*row.find(QStringLiteral("created_at"))), 5);
    EXPECT_EQ(std::get<Hlc>(*row.find(QStringLiteral("hlc"))), Hlc::parse(kClock));
    EXPECT_EQ(std::get<QString>(*row.find(QStringLiteral("modified"))),
              QStringLiteral("2025-03-04T10:15:30.123Z-001A-node-b"));
}

TEST(SealedPayloads, SealThenOpenGivesTheSameRows) {
    const QString sealed = SealedPayloads::sealChangeset(countingKey(), oneNotebook());
    const OpenedPage page = SealedPayloads::openPage(countingKey(), {sealed});
    ASSERT_FALSE(page.error) << page.error->toStdString();
    ASSERT_EQ(page.changesets.size(), 1u);
    // The expected value goes through the codec too, because decoding turns the clock in modified
    // into text; a comparison with oneNotebook() itself would fail.
    EXPECT_EQ(page.changesets[0], ChangesetCodec::decode(ChangesetCodec::encode(oneNotebook())));
}

TEST(SealedPayloads, APageStopsAtItsFirstBadItemAndKeepsThePrefix) {
    const SecretBytes otherKey = SyncCrypto::randomKey();
    const QString good = SealedPayloads::sealChangeset(countingKey(), oneNotebook());
    const QString foreign = SealedPayloads::sealChangeset(otherKey, oneNotebook());
    // 27 bytes are one less than the 12 + 16 = 28 that the error text names as the minimum.
    const QString shortBlob = QString::fromLatin1(QByteArray(27, 'x').toBase64());

    // The third item could be opened, but it comes after the bad one, so the page must hold one
    // changeset and not two.
    const OpenedPage wrongKey = SealedPayloads::openPage(countingKey(), {good, foreign, good});
    EXPECT_EQ(wrongKey.changesets.size(), 1u);
    ASSERT_TRUE(wrongKey.error);
    EXPECT_TRUE(wrongKey.error->startsWith(QStringLiteral("CryptoAuthenticationError")))
        << wrongKey.error->toStdString();

    const OpenedPage tooShort = SealedPayloads::openPage(countingKey(), {shortBlob});
    ASSERT_TRUE(tooShort.error);
    EXPECT_TRUE(tooShort.error->contains(QStringLiteral("Less than minimum length (12 + 16)")))
        << tooShort.error->toStdString();

    const OpenedPage notBase64 =
        SealedPayloads::openPage(countingKey(), {good, QStringLiteral("**not base64**")});
    EXPECT_EQ(notBase64.changesets.size(), 1u);
    EXPECT_TRUE(notBase64.error && notBase64.error->startsWith(QStringLiteral("SealedTextError")));
}

TEST(SealedPayloads, WorkersCopyTheirInputsAndResults) {
    SecretBytes key = countingKey();
    CrdtChangeset changeset = oneNotebook();
    QCoro::Task<QString> sealing = SealedPayloads::sealChangesetOffMain(key, changeset);
    // Overwriting the key and emptying the changeset right after the start shows whether the
    // worker reads its own copies. Sealing with the zeroed key would make the opening with a new
    // countingKey() fail, and an emptied changeset would have no rows left to seal.
    key.assign(key.size(), 0);  // the caller's copy changes while the worker runs
    changeset.clear();
    const QString sealed = runTask(std::move(sealing));
    const OpenedPage page = runTask(SealedPayloads::openPageOffMain(countingKey(), {sealed}));
    EXPECT_FALSE(page.error);
    EXPECT_EQ(page.changesets.size(), 1u);
    // "AAAA" is valid base64 for 3 bytes, too few to open. The error arises in the worker and must
    // reach the caller with its type intact.
    EXPECT_THROW(runTask(SealedPayloads::openSnapshotOffMain(countingKey(), QStringLiteral("AAAA"))),
                 CryptoArgumentError);
}

}  // namespace
}  // namespace vellis
