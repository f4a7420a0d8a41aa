#include "replication/Hlc.h"
#include "replication/HlcErrors.h"

#include "ManualClock.h"

#include <QDateTime>
#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace vellis {
namespace {

using testing::ManualClock;

qint64 usAt(const char* iso) {
    return QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODateWithMs).toMSecsSinceEpoch() * 1000;
}

int sign(int value) {
    return (value > 0) - (value < 0);
}

// The message of the VellisError that `run` throws, or "" when it throws none.
template <typename F>
std::string errorOf(F&& run) {
    try {
        run();
    } catch (const VellisError& error) {
        return error.what();
    }
    return {};
}

TEST(HlcTest, TextFormHasThreeFractionDigitsUnlessMicrosecondsAreSet) {
    struct Case {
        qint64 instantUs;
        int counter;
        const char* node;
        const char* text;
    };
    const qint64 base = usAt("2025-03-04T10:15:30.123Z");
    const Case cases[] = {
        {base, 26, "n1", "2025-03-04T10:15:30.123Z-001A-n1"},
        {base + 456, 0, "n1", "2025-03-04T10:15:30.123456Z-0000-n1"},
        {base + 1, 0xFFFF, "n1", "2025-03-04T10:15:30.123001Z-FFFF-n1"},
        {0, 0, "zero", "1970-01-01T00:00:00.000Z-0000-zero"},
        {usAt("2024-02-29T23:59:59.999Z"), 0x100, "a-b-c", "2024-02-29T23:59:59.999Z-0100-a-b-c"},
        {-1000, 1, "n", "1969-12-31T23:59:59.999Z-0001-n"},
    };
    for (const Case& c : cases) {
        const Hlc hlc(c.instantUs, c.counter, QString::fromLatin1(c.node));
        EXPECT_EQ(hlc.toString().toStdString(), c.text);
        EXPECT_EQ(hlc.toJson(), hlc.toString());
        const Hlc parsed = Hlc::parse(hlc.toString());
        EXPECT_EQ(parsed, hlc) << c.text;
        EXPECT_EQ(parsed.instantUs(), c.instantUs) << c.text;
    }
    EXPECT_EQ(Hlc::zero(QStringLiteral("n")).toString(), QStringLiteral("1970-01-01T00:00:00.000Z-0000-n"));
}

TEST(HlcTest, ParseReadsInstantCounterAndWholeRemainderAsNode) {
    const Hlc a = Hlc::parse(QStringLiteral("2025-03-04T10:15:30.123Z-001A-node"));
    EXPECT_EQ(a.instantUs(), usAt("2025-03-04T10:15:30.123Z"));
    EXPECT_EQ(a.counter(), 26);
    EXPECT_EQ(a.nodeId(), QStringLiteral("node"));

    const Hlc lower = Hlc::parse(QStringLiteral("2025-03-04T10:15:30.123Z-001a-node"));
    EXPECT_EQ(lower.counter(), 26);
    EXPECT_EQ(lower.toString(), QStringLiteral("2025-03-04T10:15:30.123Z-001A-node"));

    const QString uuid = QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e");
    EXPECT_EQ(Hlc::parse(QStringLiteral("2025-03-04T10:15:30.123456Z-0001-") + uuid).nodeId(), uuid);
}

TEST(HlcTest, ParseRefusesMalformedText) {
    const std::pair<const char*, const char*> cases[] = {
        {"garbage", "Invalid clock text: no '-' after the time of day"},
        {"2025-03-04T10:15:30.123Z", "Invalid clock text: no '-' after the time of day"},
        {"2025-03-04T10:15:30.123Z-0001", "Invalid clock text: no '-' after the counter"},
        {"2025-03-04T10:15:30.123Z-0001-", "Invalid clock text: the node id is empty"},
        {"2025-03-04T10:15:30.12Z-0001-n",
         "Invalid clock text: the instant is not an ISO-8601 UTC time with 3 or 6 fraction digits"},
        {"2025-03-04T10:15:30.1234Z-0001-n",
         "Invalid clock text: the instant is not an ISO-8601 UTC time with 3 or 6 fraction digits"},
        {"2025-03-04T10:15:30Z-0001-n",
         "Invalid clock text: the instant is not an ISO-8601 UTC time with 3 or 6 fraction digits"},
        {"2025-02-29T10:15:30.123Z-0001-n",
         "Invalid clock text: the instant is not an ISO-8601 UTC time with 3 or 6 fraction digits"},
        {"2025-03-04T24:15:30.123Z-0001-n",
         "Invalid clock text: the instant is not an ISO-8601 UTC time with 3 or 6 fraction digits"},
        {"2025-03-04T10:15:30.123+01:00-0001-n",
         "Invalid clock text: the instant is not an ISO-8601 UTC time with 3 or 6 fraction digits"},
        {"2025-03-04T10:15:30.123Z-00G1-n", "Invalid clock text: the counter is not hexadecimal"},
        {"2025-03-04T10:15:30.123Z--n", "Invalid clock text: the counter is not hexadecimal"},
        {"2025-03-04T10:15:30.123Z-10000-n", "Invalid clock text: the counter is above FFFF"},
    };
    for (const auto& [text, message] : cases) {
        EXPECT_EQ(errorOf([&] { Hlc::parse(QString::fromLatin1(text)); }), message) << text;
    }
}

TEST(HlcTest, OrdersByInstantThenCounterThenNode) {
    const qint64 t = usAt("2025-03-04T10:15:30.123Z");
    struct Case {
        Hlc a;
        Hlc b;
        int expected;
    };
    const Case cases[] = {
        {Hlc(t, 9, "z"), Hlc(t + 1000, 0, "a"), -1},
        {Hlc(t, 1, "z"), Hlc(t, 2, "a"), -1},
        {Hlc(t, 2, "a"), Hlc(t, 2, "b"), -1},
        {Hlc(t, 2, "B"), Hlc(t, 2, "a"), -1},  // code units: upper case sorts first
        {Hlc(t, 2, "a"), Hlc(t, 2, "a"), 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(sign(c.a.compareTo(c.b)), c.expected) << c.a.toString().toStdString();
        EXPECT_EQ(sign(c.b.compareTo(c.a)), -c.expected);
        EXPECT_EQ(c.a == c.b, c.expected == 0);
        EXPECT_EQ(qHash(c.a) == qHash(c.b), c.expected == 0);
    }
}

// Clock texts are compared as text by SQL; with whole-millisecond instants that order is the clock order.
TEST(HlcTest, TextOrderMatchesClockOrderForMillisecondClocks) {
    QRandomGenerator random(7);
    const qint64 t = usAt("2025-03-04T10:15:30.000Z");
    for (int i = 0; i < 500; ++i) {
        const Hlc a(t + random.bounded(3) * 1000 + random.bounded(2) * 1'000'000'000, random.bounded(3),
                    QStringLiteral("n%1").arg(random.bounded(3)));
        const Hlc b(t + random.bounded(3) * 1000 + random.bounded(2) * 1'000'000'000, random.bounded(3),
                    QStringLiteral("n%1").arg(random.bounded(3)));
        ASSERT_EQ(sign(a.toString().compare(b.toString())), sign(a.compareTo(b)))
            << a.toString().toStdString() << " " << b.toString().toStdString();
    }
}

TEST(HlcTest, IncrementFollowsWallClockWithinDriftAndCounterLimits) {
    const qint64 nowMs = 1'741'083'330'123;
    const qint64 now = nowMs * 1000;
    struct Case {
        const char* name;
        qint64 instantUs;
        int counter;
        std::optional<std::pair<qint64, int>> expected;
        const char* error;
    };
    const Case cases[] = {
        {"behind the wall clock", now - 5'000'000, 7, std::make_pair(now, 0), ""},
        {"at the wall clock", now, 3, std::make_pair(now, 4), ""},
        {"30 s ahead", now + 30'000'000, 2, std::make_pair(now + 30'000'000, 3), ""},
        {"exactly 60 s ahead", now + 60'000'000, 0, std::make_pair(now + 60'000'000, 1), ""},
        {"61 s ahead", now + 61'000'000, 0, std::nullopt,
         "Clock drift of 0:01:01.000000 ms exceeds maximum (0:01:00.000000)"},
        {"60 s and 1 us ahead", now + 60'000'001, 0, std::nullopt,
         "Clock drift of 0:01:00.000001 ms exceeds maximum (0:01:00.000000)"},
        {"counter full at the wall clock", now, 0xFFFF, std::nullopt, "Timestamp counter overflow: 65536"},
        {"counter full but behind", now - 1000, 0xFFFF, std::make_pair(now, 0), ""},
    };
    ManualClock clock(nowMs);
    for (const Case& c : cases) {
        const Hlc hlc(c.instantUs, c.counter, QStringLiteral("node"));
        if (c.expected) {
            const Hlc next = hlc.increment(clock);
            EXPECT_EQ(next.instantUs(), c.expected->first) << c.name;
            EXPECT_EQ(next.counter(), c.expected->second) << c.name;
            EXPECT_EQ(next.nodeId(), QStringLiteral("node"));
        } else {
            EXPECT_EQ(errorOf([&] { hlc.increment(clock); }), c.error) << c.name;
        }
    }
}

TEST(HlcTest, IncrementReadsTheWallClockInWholeMilliseconds) {
    ManualClock clock;
    clock.setNowUs(1'741'083'330'123'789);
    const Hlc first = Hlc::zero(QStringLiteral("n")).increment(clock);
    EXPECT_EQ(first.toString(), QStringLiteral("2025-03-04T10:15:30.123Z-0000-n"));
    clock.setNowUs(1'741'083'330'123'999);
    const Hlc second = first.increment(clock);
    EXPECT_EQ(second.toString(), QStringLiteral("2025-03-04T10:15:30.123Z-0001-n"));
    clock.setNowUs(1'741'083'330'124'000);
    EXPECT_EQ(second.increment(clock).toString(), QStringLiteral("2025-03-04T10:15:30.124Z-0000-n"));
}

TEST(HlcTest, MergeAdoptsNewerRemoteClocksUnderTheLocalNode) {
    const qint64 nowMs = 1'741'083'330'123;
    const qint64 now = nowMs * 1000;
    ManualClock clock(nowMs);
    const Hlc local(now, 5, QStringLiteral("local"));
    struct Case {
        const char* name;
        Hlc remote;
        std::optional<Hlc> expected;
        const char* error;
    };
    const Case cases[] = {
        {"older instant", Hlc(now - 1'000'000, 9, "remote"), local, ""},
        {"same instant, lower counter", Hlc(now, 4, "remote"), local, ""},
        {"same instant and counter, own node", Hlc(now, 5, "local"), local, ""},
        {"same instant, higher counter, own node", Hlc(now, 6, "local"), std::nullopt,
         "Duplicate node: local"},
        {"newer, own node", Hlc(now + 1000, 0, "local"), std::nullopt, "Duplicate node: local"},
        {"newer instant", Hlc(now + 1000, 2, "remote"), Hlc(now + 1000, 2, "local"), ""},
        {"same instant, higher counter", Hlc(now, 7, "remote"), Hlc(now, 7, "local"), ""},
        {"exactly 60 s ahead", Hlc(now + 60'000'000, 0, "remote"), Hlc(now + 60'000'000, 0, "local"), ""},
        {"61 s ahead", Hlc(now + 61'000'000, 0, "remote"), std::nullopt,
         "Clock drift of 0:01:01.000000 ms exceeds maximum (0:01:00.000000)"},
    };
    for (const Case& c : cases) {
        if (c.expected) {
            const Hlc merged = local.merge(c.remote, clock);
            EXPECT_EQ(merged, *c.expected) << c.name;
            EXPECT_EQ(merged.nodeId(), QStringLiteral("local")) << c.name;
        } else {
            EXPECT_EQ(errorOf([&] { local.merge(c.remote, clock); }), c.error) << c.name;
        }
    }
    const Hlc remote(now + 1000, 2, QStringLiteral("remote"));
    EXPECT_EQ(local.merge(remote, clock).toString(), remote.apply(QStringLiteral("local")).toString());
}

TEST(HlcTest, DurationTextForm) {
    EXPECT_EQ(formatDurationUs(60'000'000), QStringLiteral("0:01:00.000000"));
    EXPECT_EQ(formatDurationUs(3'723'000'004), QStringLiteral("1:02:03.000004"));
}

}  // namespace
}  // namespace vellis
