#include "replication/CrdtChangeset.h"
#include "replication/HlcErrors.h"
#include "replication/MergeError.h"
#include "replication/SqlCrdt.h"

#include "ManualClock.h"
#include "ReplicationTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace vellis {
namespace {

using Json = nlohmann::ordered_json;
using testing::ManualClock;
using testing::TestDatabase;

const char* const kClockA = "2025-03-04T10:15:30.123Z-0000-node-a";

TEST(CrdtChangesetTest, ParseKeepsOrderAndValueKindsAndParsesClocks) {
    const Json decoded = Json::parse(R"({
        "notes": [{"id": "n1", "hlc": "2025-03-04T10:15:30.123Z-0000-node-a", "position": 1000.0, "pinned": 1,
                   "title": null}],
        "blocks": [],
        "folders": [{"position": 2000, "id": "f1", "hlc": "2025-03-04T10:15:30.123456Z-0002-node-b"}]
    })");
    const CrdtChangeset changeset = parseCrdtChangeset(decoded);

    ASSERT_EQ(changeset.size(), 3u);
    EXPECT_EQ(changeset[0].table, QStringLiteral("notes"));
    EXPECT_EQ(changeset[1].table, QStringLiteral("blocks"));
    EXPECT_EQ(changeset[2].table, QStringLiteral("folders"));
    EXPECT_EQ(recordCount(changeset), 2);

    const CrdtRecord& note = changeset[0].records.at(0);
    ASSERT_EQ(note.size(), 5);
    EXPECT_EQ(note.entries()[0].first, QStringLiteral("id"));
    EXPECT_EQ(std::get<Hlc>(*note.find(QStringLiteral("hlc"))), Hlc::parse(QString::fromLatin1(kClockA)));
    EXPECT_EQ(std::get<double>(*note.find(QStringLiteral("position"))), 1000.0);
    EXPECT_EQ(std::get<qint64>(*note.find(QStringLiteral("pinned"))), 1);
    EXPECT_TRUE(std::holds_alternative<std::monostate>(*note.find(QStringLiteral("title"))));
    EXPECT_EQ(changeset[2].records.at(0).entries()[0].first, QStringLiteral("position"));

    // Back to JSON: the same document, reals still reals and integers still integers.
    EXPECT_EQ(crdtChangesetToJson(changeset).dump(), decoded.dump());
}

TEST(CrdtChangesetTest, ParseRefusesMisshapenChangesets) {
    const std::pair<const char*, const char*> cases[] = {
        {R"([])", "Changeset is not a map of tables"},
        {R"({"notes": {}})", "Changeset table notes is not a list of records"},
        {R"({"notes": [1]})", "Changeset record 0 of table notes is not a map"},
        {R"({"notes": [{"id": "a"}]})", "Changeset record 0 of table notes has no clock text"},
        {R"({"notes": [{"hlc": 5}]})", "Changeset record 0 of table notes has no clock text"},
        {R"({"notes": [{"hlc": "2025-03-04T10:15:30.123Z-0000-a", "x": true}]})",
         "Changeset value of column x in table notes is not text, a number or null"},
        {R"({"notes": [{"hlc": "2025-03-04T10:15:30.123Z-0000-a", "x": [1]}]})",
         "Changeset value of column x in table notes is not text, a number or null"},
        {R"({"notes": [{"hlc": "yesterday"}]})", "Invalid clock text: no '-' after the time of day"},
    };
    for (const auto& [json, message] : cases) {
        try {
            parseCrdtChangeset(Json::parse(json));
            ADD_FAILURE() << "accepted " << json;
        } catch (const VellisError& error) {
            EXPECT_EQ(std::string(error.what()), message) << json;
        }
    }
}

TEST(CrdtChangesetTest, RecordCountIgnoresEmptyTables) {
    EXPECT_EQ(recordCount(parseCrdtChangeset(Json::parse(R"({"a": [], "b": []})"))), 0);
    EXPECT_EQ(recordCount({}), 0);
}

TEST(CrdtChangesetTest, RecordPrintsAsMap) {
    const CrdtRecord record{{QStringLiteral("id"), QStringLiteral("n1")},
                            {QStringLiteral("title"), std::monostate{}},
                            {QStringLiteral("pinned"), qint64(1)},
                            {QStringLiteral("hlc"), Hlc::parse(QString::fromLatin1(kClockA))}};
    EXPECT_EQ(formatCrdtRecord(record),
              QStringLiteral("{id: n1, title: null, pinned: 1, hlc: 2025-03-04T10:15:30.123Z-0000-node-a}"));
}

// validateChangeset folds every record clock into the canonical clock without moving it.
class ValidateChangesetTest : public ::testing::Test {
protected:
    void SetUp() override {
        db.createNoteSchema();
        crdt.init(QStringLiteral("local"));
        crdt.execute(QStringLiteral("INSERT INTO notes (id, title) VALUES (?1, ?2)"),
                     {QStringLiteral("n0"), QStringLiteral("t")});
    }

    CrdtChangeset changesetWith(const Hlc& clock) {
        return {{QStringLiteral("notes"),
                 {CrdtRecord{{QStringLiteral("id"), QStringLiteral("n1")}, {QStringLiteral("hlc"), clock}}}}};
    }

    ManualClock clock{1'741'083'330'123};
    TestDatabase db;
    SqlCrdt crdt{db.handle(), clock};
};

TEST_F(ValidateChangesetTest, OlderClocksLeaveTheCanonicalClock) {
    const Hlc canonical = crdt.canonicalTime();
    const Hlc older(canonical.instantUs() - 5'000'000, 3, QStringLiteral("remote"));
    EXPECT_EQ(crdt.validateChangeset(changesetWith(older)), canonical);
}

TEST_F(ValidateChangesetTest, NewerClockIsAdoptedButCanonicalClockStays) {
    const Hlc canonical = crdt.canonicalTime();
    const Hlc newer(canonical.instantUs() + 2000, 1, QStringLiteral("remote"));
    EXPECT_EQ(crdt.validateChangeset(changesetWith(newer)), newer.apply(QStringLiteral("local")));
    EXPECT_EQ(crdt.canonicalTime(), canonical);
}

TEST_F(ValidateChangesetTest, RefusedRecordsBecomeMergeErrorsNamingTableAndRecord) {
    const qint64 now = clock.nowUs();
    struct Case {
        CrdtValue hlc;
        const char* cause;
        const char* causeType;
    };
    const Case cases[] = {
        {Hlc(now + 120'000'000, 0, QStringLiteral("remote")),
         "Clock drift of 0:02:00.000000 ms exceeds maximum (0:01:00.000000)", "ClockDriftException"},
        {Hlc(now + 1000, 0, QStringLiteral("local")), "Duplicate node: local", "DuplicateNodeException"},
        {QString::fromLatin1(kClockA), "Record clock is not a parsed clock", "TypeError"},
    };
    for (const Case& c : cases) {
        const CrdtRecord record{{QStringLiteral("id"), QStringLiteral("n1")}, {QStringLiteral("hlc"), c.hlc}};
        const CrdtChangeset changeset{{QStringLiteral("notes"), {record}}};
        try {
            crdt.validateChangeset(changeset);
            ADD_FAILURE() << c.cause;
        } catch (const MergeError& error) {
            EXPECT_EQ(error.message(),
                      QString::fromLatin1(c.cause) + QStringLiteral("\nnotes: ") + formatCrdtRecord(record));
            EXPECT_EQ(error.table(), QStringLiteral("notes"));
            EXPECT_EQ(error.causeType(), QString::fromLatin1(c.causeType));
            EXPECT_EQ(error.record(), record);
        }
    }
}

}  // namespace
}  // namespace vellis
