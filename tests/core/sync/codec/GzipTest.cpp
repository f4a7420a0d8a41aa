#include "core/sync/codec/ChangesetCodec.h"
#include "core/sync/codec/Gzip.h"

#include <gtest/gtest.h>

#include <QByteArray>

#include <cstdio>
#include <cstdlib>
#include <string>

#include <sys/resource.h>
#include <zlib.h>

namespace vellis {
namespace {

constexpr qint64 kMiB = 1024 * 1024;

// A gzip member that expands to `mebibytes` MiB of zeros from about a thousandth of that. One MiB
// of zeros is deflated once into self-contained blocks (a full flush, nothing before it to refer
// to), which are then repeated: the bomb costs next to nothing to make, whatever it expands to.
QByteArray gzipBomb(qint64 mebibytes) {
    const QByteArray zeros(kMiB, '\0');
    z_stream stream{};
    EXPECT_EQ(deflateInit2(&stream, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY), Z_OK);
    QByteArray block(int(deflateBound(&stream, kMiB)), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zeros.constData()));
    stream.avail_in = uInt(zeros.size());
    stream.next_out = reinterpret_cast<Bytef*>(block.data());
    stream.avail_out = uInt(block.size());
    EXPECT_EQ(deflate(&stream, Z_FULL_FLUSH), Z_OK);
    block.truncate(block.size() - qsizetype(stream.avail_out));
    QByteArray last(16, '\0');
    stream.next_out = reinterpret_cast<Bytef*>(last.data());
    stream.avail_out = uInt(last.size());
    EXPECT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
    last.truncate(last.size() - qsizetype(stream.avail_out));
    deflateEnd(&stream);

    const uLong crcOfOne = crc32(0, reinterpret_cast<const Bytef*>(zeros.constData()), uInt(zeros.size()));
    uLong crc = 0;
    for (qint64 i = 0; i < mebibytes; ++i) crc = crc32_combine(crc, crcOfOne, z_off_t(kMiB));
    const quint32 length = quint32(quint64(mebibytes * kMiB) & 0xFFFFFFFFu);

    QByteArray bomb("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x03", 10);
    bomb.reserve(bomb.size() + block.size() * mebibytes + last.size() + 8);
    for (qint64 i = 0; i < mebibytes; ++i) bomb += block;
    bomb += last;
    for (quint32 value : {quint32(crc), length})
        for (int shift = 0; shift < 32; shift += 8) bomb += char((value >> shift) & 0xFF);
    return bomb;
}

qint64 peakResidentBytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return qint64(usage.ru_maxrss) * 1024;
}

TEST(Gzip, TheBombItselfIsAWholeStream) {
    // Checked under a bound it fits, so the refusals below are for its size alone.
    const QByteArray plain = gzipDecompress(gzipBomb(3));
    EXPECT_EQ(plain.size(), 3 * kMiB);
    EXPECT_EQ(plain.count('\0'), plain.size());
}

// A stream whose trailer states another length than it expands to, as a hostile one may.
QByteArray withStatedLength(QByteArray stream, quint32 length) {
    stream.chop(4);
    for (int shift = 0; shift < 32; shift += 8) stream += char((length >> shift) & 0xFF);
    return stream;
}

// Much like the payload of the report: under a megabyte that would expand to a gibibyte.
TEST(Gzip, ABombPastTheSyncBoundIsRefused) {
    const QByteArray bomb = gzipBomb(1024);
    ASSERT_LT(bomb.size(), 2 * kMiB);
    EXPECT_THROW(gzipDecompress(bomb), GzipTooLargeError);
    EXPECT_THROW(ChangesetCodec::decode(bomb), GzipTooLargeError);
    EXPECT_THROW(SnapshotCodec::decode(bomb), GzipTooLargeError);
}

TEST(Gzip, ABombThatUnderstatesItsLengthIsRefused) {
    EXPECT_THROW(gzipDecompress(withStatedLength(gzipBomb(2), 1000), kMiB), GzipTooLargeError);
}

// A bomb that claims to be small is only found out by inflating it; no more than it claims is ever
// held. Measured in a process of its own, whose peak memory no earlier test has raised.
TEST(GzipDeathTest, ABombIsRefusedWithoutItsOutputEverBeingHeld) {
    const std::string style = GTEST_FLAG_GET(death_test_style);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            const QByteArray bomb = withStatedLength(gzipBomb(kMaxSyncPayloadBytes / kMiB + 64), 1000);
            const qint64 peakBefore = peakResidentBytes();
            bool refused = false;
            try {
                gzipDecompress(bomb);
            } catch (const GzipTooLargeError&) {
                refused = true;
            }
            const qint64 grewMiB = (peakResidentBytes() - peakBefore) / kMiB;
            std::fprintf(stderr, "refused=%d peak grew by %lld MiB\n", int(refused), grewMiB);
            std::_Exit(refused && grewMiB < 64 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "refused=1");
    GTEST_FLAG_SET(death_test_style, style);
}

TEST(Gzip, TheBoundIsTheLastByteAllowed) {
    const QByteArray plain(200'000, 'a');
    const QByteArray compressed = gzipCompress(plain);
    struct Case {
        qint64 bound;
        bool accepted;
    };
    for (const Case c : {Case{plain.size(), true}, Case{plain.size() - 1, false}, Case{0, false}}) {
        SCOPED_TRACE(c.bound);
        if (c.accepted) {
            EXPECT_EQ(gzipDecompress(compressed, c.bound), plain);
        } else {
            EXPECT_THROW(gzipDecompress(compressed, c.bound), GzipTooLargeError);
        }
    }
    EXPECT_EQ(gzipDecompress(gzipCompress({}), 0), QByteArray());
}

}  // namespace
}  // namespace vellis
