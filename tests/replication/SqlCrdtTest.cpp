#include "base/sqlite/SqlErrors.h"
#include "replication/HlcErrors.h"
#include "replication/MergeError.h"
#include "replication/SqlCrdt.h"

#include "ManualClock.h"
#include "ReplicationTestSupport.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace vellis {
namespace {

using testing::ManualClock;
using testing::TestDatabase;

struct Announcement {
    QString hlc;
    QStringList tables;
    bool committed;
};

class SqlCrdtTest : public ::testing::Test {
protected:
    void SetUp() override {
        db.createNoteSchema();
        crdt.init(QStringLiteral("node-a"));
        crdt.addTablesChangedListener([this](const Hlc& hlc, const QStringList& tables) {
            announcements.push_back({hlc.toString(), tables, sqlite3_get_autocommit(db.handle()) != 0});
        });
    }

    void insertNote(const QString& id, const QString& title) {
        crdt.execute(QStringLiteral("INSERT INTO notes (id, title) VALUES (?1, ?2)"), {id, title});
    }

    SqlRow note(const QString& id) const {
        const auto rows = db.rows(QStringLiteral("SELECT * FROM notes WHERE id = ?1"), {id});
        if (rows.empty()) throw std::runtime_error("no such note");
        return rows.front();
    }

    std::string errorOf(const std::function<void()>& run) {
        try {
            run();
        } catch (const std::exception& error) {
            return error.what();
        }
        return {};
    }

    ManualClock clock{1'741'083'330'123};  // 2025-03-04T10:15:30.123Z
    TestDatabase db;
    SqlCrdt crdt{db.handle(), clock};
    std::vector<Announcement> announcements;
};

const QString kFirstClock = QStringLiteral("2025-03-04T10:15:30.123Z-0000-node-a");

TEST_F(SqlCrdtTest, InsertStampsTheRowWithTheWriteClockAndAnnounces) {
    insertNote(QStringLiteral("n1"), QStringLiteral("Groceries"));
    const SqlRow row = note(QStringLiteral("n1"));
    EXPECT_EQ(row.integer(QStringLiteral("is_deleted")), 0);
    EXPECT_EQ(row.text(QStringLiteral("hlc")), kFirstClock);
    EXPECT_EQ(row.text(QStringLiteral("modified")), kFirstClock);
    EXPECT_EQ(row.text(QStringLiteral("node_id")), QStringLiteral("node-a"));
    EXPECT_EQ(crdt.canonicalTime().toString(), kFirstClock);
    ASSERT_EQ(announcements.size(), 1u);
    EXPECT_EQ(announcements[0].hlc, kFirstClock);
    EXPECT_EQ(announcements[0].tables, QStringList{QStringLiteral("notes")});
}

TEST_F(SqlCrdtTest, EveryWriteShapeStampsTheRowsItTouches) {
    insertNote(QStringLiteral("old"), QStringLiteral("untouched"));
    clock.advance(5);
    struct Case {
        const char* sql;
        std::vector<SqlValue> args;
        QStringList stampedIds;
    };
    const Case cases[] = {
        {"INSERT INTO notes (id, title) VALUES (?1, ?2), (?3, ?4)",
         {QStringLiteral("m1"), QStringLiteral("a"), QStringLiteral("m2"), QStringLiteral("b")},
         {QStringLiteral("m1"), QStringLiteral("m2")}},
        {"INSERT INTO notes (id, title) SELECT id || '-copy', title FROM notes WHERE id = ?",
         {QStringLiteral("m1")},
         {QStringLiteral("m1-copy")}},
        {"INSERT INTO notes (id, title) VALUES (?1, ?2) ON CONFLICT (id) DO UPDATE SET title = "
         "excluded.title",
         {QStringLiteral("m2"), QStringLiteral("renamed")},
         {QStringLiteral("m2")}},
        {"UPDATE notes SET title = ?, pinned = 1 WHERE id = ?",
         {QStringLiteral("pinned"), QStringLiteral("m1")},
         {QStringLiteral("m1")}},
        {"DELETE FROM notes WHERE id = ?1", {QStringLiteral("m1-copy")}, {QStringLiteral("m1-copy")}},
    };
    for (const Case& c : cases) {
        clock.advance(1);
        crdt.execute(QString::fromUtf8(c.sql), c.args);
        const QString stamp = crdt.canonicalTime().toString();
        for (const QString& id : c.stampedIds) {
            EXPECT_EQ(note(id).text(QStringLiteral("hlc")), stamp) << c.sql;
            EXPECT_EQ(note(id).text(QStringLiteral("modified")), stamp) << c.sql;
            EXPECT_EQ(note(id).text(QStringLiteral("node_id")), QStringLiteral("node-a")) << c.sql;
        }
        EXPECT_EQ(note(QStringLiteral("old")).text(QStringLiteral("hlc")), kFirstClock) << c.sql;
    }
    EXPECT_EQ(note(QStringLiteral("m1")).text(QStringLiteral("title")), QStringLiteral("pinned"));
    EXPECT_EQ(note(QStringLiteral("m2")).text(QStringLiteral("title")), QStringLiteral("renamed"));
}

TEST_F(SqlCrdtTest, DeleteLeavesATombstone) {
    insertNote(QStringLiteral("n1"), QStringLiteral("Groceries"));
    clock.advance(1000);
    crdt.execute(QStringLiteral("DELETE FROM notes WHERE id = ?1"), {QStringLiteral("n1")});

    const SqlRow row = note(QStringLiteral("n1"));
    EXPECT_EQ(row.integer(QStringLiteral("is_deleted")), 1);
    EXPECT_EQ(row.text(QStringLiteral("title")), QStringLiteral("Groceries"));
    EXPECT_EQ(row.text(QStringLiteral("hlc")), QStringLiteral("2025-03-04T10:15:31.123Z-0000-node-a"));
    EXPECT_EQ(row.text(QStringLiteral("modified")), row.text(QStringLiteral("hlc")));
    EXPECT_TRUE(crdt.query(QStringLiteral("SELECT id FROM notes WHERE is_deleted = 0")).empty());
}

TEST_F(SqlCrdtTest, UpsertDoNothingKeepsTheOldStamps) {
    insertNote(QStringLiteral("n1"), QStringLiteral("first"));
    clock.advance(1);
    crdt.execute(QStringLiteral("INSERT INTO notes (id, title) VALUES (?1, ?2) ON CONFLICT (id) DO NOTHING"),
                 {QStringLiteral("n1"), QStringLiteral("second")});
    EXPECT_EQ(note(QStringLiteral("n1")).text(QStringLiteral("title")), QStringLiteral("first"));
    EXPECT_EQ(note(QStringLiteral("n1")).text(QStringLiteral("hlc")), kFirstClock);
}

TEST_F(SqlCrdtTest, RefusedStatementsRunNothingAndAnnounceNothing) {
    insertNote(QStringLiteral("n1"), QStringLiteral("Groceries"));
    announcements.clear();
    const QStringList before = db.dump(QStringLiteral("notes"));
    const Hlc canonical = crdt.canonicalTime();
    const std::tuple<const char*, std::vector<SqlValue>, const char*> cases[] = {
        {"BEGIN", {}, "Unsupported statement: BEGIN.\nUse transaction() instead."},
        {"INSERT INTO notes DEFAULT VALUES", {}, "Unsupported data source: DEFAULT VALUES"},
        {"DELETE FROM notes WHERE id = ?1; DELETE FROM blocks",
         {QStringLiteral("n1")},
         "Only one statement may be run at a time: DELETE FROM notes WHERE id = ?1; DELETE FROM blocks"},
        {"UPDATE notes SET is_deleted = 1",
         {},
         "Replication columns are written by the replication layer only (is_deleted): UPDATE notes SET "
         "is_deleted = "
         "1"},
        {"UPDATE notes SET title = ?2 WHERE id = ?1",
         {QStringLiteral("n1")},
         "Statement uses ?2 but 1 arguments were given: UPDATE notes SET title = ?2 WHERE id = ?1"},
        {"INSERT INTO notes (id) VALUES (?1)",
         {QStringLiteral("n2")},
         "NOT NULL constraint failed: notes.title (code 19)"},
    };
    for (const auto& [sql, args, message] : cases) {
        EXPECT_EQ(errorOf([&] { crdt.execute(QString::fromUtf8(sql), args); }), message) << sql;
    }
    EXPECT_EQ(db.dump(QStringLiteral("notes")), before);
    EXPECT_TRUE(announcements.empty());
    EXPECT_EQ(crdt.canonicalTime(), canonical);
}

TEST_F(SqlCrdtTest, EachExecuteTicksAndASelectAnnouncesNoTables) {
    for (int i = 0; i < 3; ++i) insertNote(QStringLiteral("n%1").arg(i), QStringLiteral("t"));
    crdt.execute(QStringLiteral("SELECT count(*) FROM notes"));
    ASSERT_EQ(announcements.size(), 4u);
    EXPECT_EQ(announcements[0].hlc, kFirstClock);
    EXPECT_EQ(announcements[1].hlc, QStringLiteral("2025-03-04T10:15:30.123Z-0001-node-a"));
    EXPECT_EQ(announcements[2].hlc, QStringLiteral("2025-03-04T10:15:30.123Z-0002-node-a"));
    EXPECT_EQ(announcements[3].hlc, QStringLiteral("2025-03-04T10:15:30.123Z-0003-node-a"));
    EXPECT_TRUE(announcements[3].tables.isEmpty());
    EXPECT_EQ(crdt.canonicalTime().toString(), announcements[3].hlc);
}

TEST_F(SqlCrdtTest, ClockDriftFailsTheWriteBeforeAnythingRuns) {
    insertNote(QStringLiteral("n1"), QStringLiteral("t"));
    clock.setNowMs(clock.nowMs() - 61'000);  // the wall clock went back after the write
    EXPECT_EQ(errorOf([&] { insertNote(QStringLiteral("n2"), QStringLiteral("t")); }),
              "Clock drift of 0:01:01.000000 ms exceeds maximum (0:01:00.000000)");
    EXPECT_EQ(db.dump(QStringLiteral("notes")).size(), 1);
    EXPECT_EQ(announcements.size(), 1u);
}

TEST_F(SqlCrdtTest, TransactionSharesOneClockAndAnnouncesOnceAfterCommit) {
    crdt.transaction([&](CrdtExecutor& tx) {
        tx.execute(QStringLiteral("INSERT INTO notes (id, title) VALUES (?1, ?2)"),
                   {QStringLiteral("n1"), QStringLiteral("t")});
        clock.advance(10);
        tx.execute(QStringLiteral("INSERT INTO blocks (id, note_id, text) VALUES (?1, ?2, ?3)"),
                   {QStringLiteral("b1"), QStringLiteral("n1"), QStringLiteral("x")});
        tx.execute(QStringLiteral("UPDATE notes SET title = ?1 WHERE id = ?2"),
                   {QStringLiteral("u"), QStringLiteral("n1")});
        tx.executeRaw(
            QStringLiteral("INSERT INTO notes_fts (rowid, note_id, title, body) VALUES (1, ?1, ?2, ?3)"),
            {QStringLiteral("n1"), QStringLiteral("u"), QStringLiteral("x")});
        EXPECT_EQ(tx.query(QStringLiteral("SELECT title FROM notes WHERE id = ?"), {QStringLiteral("n1")})
                      .front()
                      .text(QStringLiteral("title")),
                  QStringLiteral("u"));
        EXPECT_TRUE(announcements.empty());
        EXPECT_EQ(crdt.canonicalTime(), Hlc::zero(QStringLiteral("node-a")));
    });
    ASSERT_EQ(announcements.size(), 1u);
    EXPECT_EQ(announcements[0].hlc, kFirstClock);
    EXPECT_EQ(announcements[0].tables, (QStringList{QStringLiteral("notes"), QStringLiteral("blocks")}));
    EXPECT_TRUE(announcements[0].committed);
    EXPECT_EQ(note(QStringLiteral("n1")).text(QStringLiteral("hlc")), kFirstClock);
    EXPECT_EQ(db.rows(QStringLiteral("SELECT hlc FROM blocks")).front().text(QStringLiteral("hlc")),
              kFirstClock);
    EXPECT_EQ(db.rows(QStringLiteral("SELECT note_id FROM notes_fts WHERE notes_fts MATCH 'u'")).size(), 1u);
    EXPECT_EQ(crdt.canonicalTime().toString(), kFirstClock);
}

TEST_F(SqlCrdtTest, FailingTransactionRollsBackEverythingIncludingRawWrites) {
    insertNote(QStringLiteral("n0"), QStringLiteral("kept"));
    announcements.clear();
    const Hlc canonical = crdt.canonicalTime();
    const std::pair<const char*, std::function<void(CrdtExecutor&)>> failures[] = {
        {"the action throws", [](CrdtExecutor&) { throw std::runtime_error("the action throws"); }},
        {"NOT NULL constraint failed: notes.title (code 19)",
         [](CrdtExecutor& tx) {
             tx.execute(QStringLiteral("INSERT INTO notes (id) VALUES (?1)"), {QStringLiteral("x")});
         }},
        {"Raw statements may not write the replicated table notes: DELETE FROM notes",
         [](CrdtExecutor& tx) { tx.executeRaw(QStringLiteral("DELETE FROM notes")); }},
        {"A transaction is open; run its statements through the executor it was given.",
         [this](CrdtExecutor&) { insertNote(QStringLiteral("nested"), QStringLiteral("t")); }},
        {"Unsupported statement: COMMIT.\nUse transaction() instead.",
         [](CrdtExecutor& tx) { tx.executeRaw(QStringLiteral("COMMIT")); }},
    };
    for (const auto& [message, failure] : failures) {
        EXPECT_EQ(
            errorOf([&] {
                crdt.transaction([&](CrdtExecutor& tx) {
                    tx.execute(QStringLiteral("INSERT INTO notes (id, title) VALUES (?1, ?2)"),
                               {QStringLiteral("n1"), QStringLiteral("t")});
                    tx.executeRaw(
                        QStringLiteral("INSERT INTO notes_fts (note_id, title, body) VALUES (?1, ?2, ?3)"),
                        {QStringLiteral("n1"), QStringLiteral("t"), QStringLiteral("")});
                    failure(tx);
                });
            }),
            message);
        EXPECT_EQ(db.dump(QStringLiteral("notes")).size(), 1) << message;
        EXPECT_TRUE(db.rows(QStringLiteral("SELECT * FROM notes_fts")).empty()) << message;
        EXPECT_NE(sqlite3_get_autocommit(db.handle()), 0) << message;
    }
    EXPECT_TRUE(announcements.empty());
    EXPECT_EQ(crdt.canonicalTime(), canonical);
    // The layer is usable again afterwards.
    insertNote(QStringLiteral("n1"), QStringLiteral("t"));
    EXPECT_EQ(announcements.size(), 1u);
}

TEST_F(SqlCrdtTest, QueryOnlyReads) {
    insertNote(QStringLiteral("n1"), QStringLiteral("t"));
    EXPECT_EQ(crdt.query(QStringLiteral("SELECT id FROM notes WHERE id = ? AND title = ?"),
                         {QStringLiteral("n1"), QStringLiteral("t")})
                  .size(),
              1u);
    EXPECT_EQ(errorOf([&] { crdt.query(QStringLiteral("DELETE FROM notes")); }),
              "query() only reads; writes go through execute(): DELETE FROM notes");
    EXPECT_EQ(errorOf([&] { crdt.query(QStringLiteral("SELECT 1; DELETE FROM notes")); }),
              "Only one statement may be run at a time: SELECT 1; DELETE FROM notes");
    EXPECT_EQ(db.dump(QStringLiteral("notes")).size(), 1);
}

TEST_F(SqlCrdtTest, ReplicatedTablesAreThoseWithAModifiedColumnIncludingLaterOnes) {
    EXPECT_EQ(crdt.getTables(), (QStringList{QStringLiteral("notes"), QStringLiteral("blocks")}));
    EXPECT_EQ(crdt.getTableKeys(QStringLiteral("notes")), QStringList{QStringLiteral("id")});
    crdt.execute(QStringLiteral("CREATE TABLE tags (a TEXT, b TEXT, PRIMARY KEY (a, b))"));
    EXPECT_EQ(announcements.back().tables, QStringList{QStringLiteral("tags")});
    EXPECT_EQ(crdt.getTables(),
              (QStringList{QStringLiteral("notes"), QStringLiteral("blocks"), QStringLiteral("tags")}));
    EXPECT_EQ(crdt.getTableKeys(QStringLiteral("tags")),
              (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_EQ(crdt.getChangeset().size(), 3u);
}

TEST(SqlCrdtInitTest, StartsFromTheLargestStoredClockWithItsNodeId) {
    testing::TempFolder folder;
    const QString path = folder.file(QStringLiteral("notes.db"));
    ManualClock clock(1'741'083'330'123);
    {
        TestDatabase db(path);
        db.createNoteSchema();
        SqlCrdt crdt(db.handle(), clock);
        crdt.init(QStringLiteral("old-node"));
        EXPECT_EQ(crdt.canonicalTime(), Hlc::zero(QStringLiteral("old-node")));
        crdt.execute(QStringLiteral("INSERT INTO notes (id, title) VALUES ('n1', 't')"));
        clock.advance(2000);
        crdt.execute(QStringLiteral("INSERT INTO blocks (id, note_id) VALUES ('b1', 'n1')"));
        clock.advance(1000);
        crdt.execute(QStringLiteral("UPDATE notes SET title = 'u'"));
    }
    clock.setNowMs(1'741'083'330'123);  // the wall clock is behind the stored rows now
    TestDatabase db(path);
    SqlCrdt crdt(db.handle(), clock);
    crdt.init(QStringLiteral("new-node"));
    EXPECT_EQ(crdt.canonicalTime().toString(), QStringLiteral("2025-03-04T10:15:33.123Z-0000-old-node"));
    crdt.execute(QStringLiteral("UPDATE notes SET title = 'v'"));
    EXPECT_EQ(crdt.canonicalTime().toString(), QStringLiteral("2025-03-04T10:15:33.123Z-0001-old-node"));

    TestDatabase empty;
    SqlCrdt withoutTables(empty.handle(), clock);
    withoutTables.init(QStringLiteral("n"));
    EXPECT_EQ(withoutTables.canonicalTime(), Hlc::zero(QStringLiteral("n")));
}

// A stored modified value that is not a clock text (a faulty peer could leave one) must not keep
// the library shut: init passes over it to the largest value that reads as a clock.
TEST(SqlCrdtInitTest, StoredValuesThatAreNotClocksArePassedOver) {
    ManualClock clock(1'741'083'330'123);
    TestDatabase db;
    db.createNoteSchema();
    {
        SqlCrdt writer(db.handle(), clock);
        writer.init(QStringLiteral("node-a"));
        writer.execute(QStringLiteral("INSERT INTO notes (id, title) VALUES ('n1', 't')"));
        clock.advance(1000);
        writer.execute(QStringLiteral("INSERT INTO blocks (id, note_id) VALUES ('b1', 'n1')"));
    }
    const QString newest = QStringLiteral("2025-03-04T10:15:31.123Z-0000-node-a");
    const QStringList notClocks = {
        QStringLiteral("'garbage'"),
        QStringLiteral("'2025-13-01T00:00:00.000Z-0000-node-a'"),  // no thirteenth month
        QStringLiteral("'2025-03-04T10:15:59.123Z-XYZ-node-a'"),
        QStringLiteral("'2025-03-04T10:15:59.123Z-0000-'"),
        QStringLiteral("X'00FF'"),
        QStringLiteral("42"),
        QStringLiteral("''"),
    };
    const auto store = [&](int i) {
        SqliteStatement::execute(db.handle(),
                                 QStringLiteral("INSERT INTO blocks (id, note_id, hlc, node_id, "
                                                "modified) VALUES ('x%1', 'n1', 'h', 'node-a', %2)")
                                     .arg(i)
                                     .arg(notClocks[i]));
    };
    const auto expectOpensAtNewest = [&] {
        SqlCrdt reopened(db.handle(), clock);
        ASSERT_NO_THROW(reopened.init(QStringLiteral("node-a")));
        EXPECT_EQ(reopened.canonicalTime().toString(), newest);
    };
    for (int i = 0; i < notClocks.size(); ++i) {
        SCOPED_TRACE(notClocks[i].toStdString());
        store(i);
        expectOpensAtNewest();
        SqliteStatement::execute(db.handle(), QStringLiteral("DELETE FROM blocks WHERE id LIKE 'x%'"));
    }
    for (int i = 0; i < notClocks.size(); ++i) store(i);
    expectOpensAtNewest();

    TestDatabase onlyGarbage;
    onlyGarbage.createNoteSchema();
    SqliteStatement::execute(onlyGarbage.handle(),
                             QStringLiteral("INSERT INTO notes (id, title, hlc, node_id, modified) "
                                            "VALUES ('n1', 't', 'h', 'x', 'garbage')"));
    SqlCrdt fresh(onlyGarbage.handle(), clock);
    fresh.init(QStringLiteral("node-a"));
    EXPECT_EQ(fresh.canonicalTime(), Hlc::zero(QStringLiteral("node-a")));
}

TEST_F(SqlCrdtTest, GetChangesetFiltersByNodeAndModifiedClock) {
    const CrdtChangeset fresh = crdt.getChangeset();
    ASSERT_EQ(fresh.size(), 2u);
    EXPECT_EQ(fresh[0].table, QStringLiteral("notes"));
    EXPECT_EQ(fresh[1].table, QStringLiteral("blocks"));
    EXPECT_EQ(recordCount(fresh), 0);

    insertNote(QStringLiteral("n1"), QStringLiteral("mine"));
    crdt.execute(QStringLiteral("DELETE FROM notes WHERE id = 'n1'"));
    // A row from another node, whose id would break a quoted literal.
    CrdtChangeset remote{
        {QStringLiteral("notes"),
         {CrdtRecord{{QStringLiteral("id"), QStringLiteral("r1")},
                     {QStringLiteral("title"), QStringLiteral("theirs")},
                     {QStringLiteral("hlc"), Hlc(clock.nowUs(), 9, QStringLiteral("o'brien"))}}}}};
    crdt.merge(remote);

    EXPECT_EQ(recordCount(crdt.getChangeset()), 2);
    const CrdtChangeset mine = crdt.getChangeset(QStringLiteral("node-a"));
    ASSERT_EQ(mine[0].records.size(), 1u);
    EXPECT_EQ(std::get<qint64>(*mine[0].records[0].find(QStringLiteral("is_deleted"))), 1);
    EXPECT_EQ(std::get<QString>(*mine[0].records[0].find(QStringLiteral("hlc"))),
              QStringLiteral("2025-03-04T10:15:30.123Z-0001-node-a"));
    EXPECT_EQ(recordCount(crdt.getChangeset(QStringLiteral("o'brien"))), 1);

    const Hlc lastWrite = Hlc::parse(QStringLiteral("2025-03-04T10:15:30.123Z-0001-elsewhere"));
    EXPECT_EQ(recordCount(crdt.getChangeset(QStringLiteral("node-a"), lastWrite)), 0);
    clock.advance(1);
    insertNote(QStringLiteral("n2"), QStringLiteral("later"));
    const CrdtChangeset after = crdt.getChangeset(QStringLiteral("node-a"), lastWrite);
    ASSERT_EQ(recordCount(after), 1);
    EXPECT_EQ(std::get<QString>(*after[0].records[0].find(QStringLiteral("id"))), QStringLiteral("n2"));
}

class SqlCrdtMergeTest : public SqlCrdtTest {
protected:
    CrdtRecord noteRecord(const QString& id, const QString& title, const Hlc& hlc, qint64 deleted = 0) {
        return CrdtRecord{{QStringLiteral("id"), id},
                          {QStringLiteral("title"), title},
                          {QStringLiteral("pinned"), qint64(0)},
                          {QStringLiteral("is_deleted"), deleted},
                          {QStringLiteral("hlc"), hlc}};
    }
    Hlc remoteAt(qint64 offsetMs, int counter = 0, const QString& node = QStringLiteral("node-b")) {
        return Hlc(clock.nowUs() + offsetMs * 1000, counter, node);
    }
};

TEST_F(SqlCrdtMergeTest, LastWriterWinsByClockText) {
    insertNote(QStringLiteral("n1"), QStringLiteral("local"));  // clock kFirstClock
    announcements.clear();
    struct Case {
        const char* name;
        CrdtRecord record;
        const char* expectedTitle;
        qint64 expectedDeleted;
    };
    const Hlc local = Hlc::parse(kFirstClock);
    const Case cases[] = {
        {"older clock keeps the row", noteRecord("n1", "older", remoteAt(-1000)), "local", 0},
        {"equal instant and counter, smaller node id keeps the row",
         noteRecord("n1", "tie", local.apply(QStringLiteral("node-0"))), "local", 0},
        {"equal instant and counter, larger node id replaces",
         noteRecord("n1", "tie won", local.apply(QStringLiteral("node-b"))), "tie won", 0},
        {"newer clock replaces every column", noteRecord("n1", "gone", remoteAt(5, 0), 1), "gone", 1},
        {"a new row is inserted whatever its clock", noteRecord("n2", "ancient", remoteAt(-100000)),
         "ancient", 0},
    };
    for (const Case& c : cases) {
        CrdtChangeset changeset{{QStringLiteral("notes"), {c.record}}, {QStringLiteral("blocks"), {}}};
        crdt.merge(changeset);
        const QString id = std::get<QString>(*c.record.find(QStringLiteral("id")));
        EXPECT_EQ(note(id).text(QStringLiteral("title")), QString::fromUtf8(c.expectedTitle)) << c.name;
        EXPECT_EQ(note(id).integer(QStringLiteral("is_deleted")), c.expectedDeleted) << c.name;
        EXPECT_EQ(announcements.back().tables,
                  (QStringList{QStringLiteral("notes"), QStringLiteral("blocks")}));
    }
    EXPECT_EQ(announcements.size(), std::size(cases));
    const SqlRow replaced = note(QStringLiteral("n1"));
    EXPECT_EQ(replaced.text(QStringLiteral("node_id")), QStringLiteral("node-b"));
    EXPECT_EQ(replaced.text(QStringLiteral("hlc")), remoteAt(5).toString());
    // modified is this node's merged clock, so this node's later pushes pick the row up by text compare.
    EXPECT_EQ(replaced.text(QStringLiteral("modified")),
              remoteAt(5).apply(QStringLiteral("node-a")).toString());
    EXPECT_EQ(crdt.canonicalTime(), remoteAt(5).apply(QStringLiteral("node-a")));
}

TEST_F(SqlCrdtMergeTest, MergeRewritesTheRecordsInPlaceAndIsIdempotent) {
    CrdtChangeset changeset{{QStringLiteral("notes"), {noteRecord("n1", "t", remoteAt(3))}}};
    crdt.merge(changeset);
    const CrdtRecord& record = changeset[0].records[0];
    EXPECT_EQ(std::get<QString>(*record.find(QStringLiteral("node_id"))), QStringLiteral("node-b"));
    EXPECT_EQ(std::get<QString>(*record.find(QStringLiteral("modified"))),
              remoteAt(3).apply(QStringLiteral("node-a")).toString());
    EXPECT_EQ(record.entries().back().first, QStringLiteral("modified"));

    const QStringList before = db.dump(QStringLiteral("notes"));
    const int changes = sqlite3_total_changes(db.handle());
    clock.advance(10);
    crdt.merge(changeset);
    EXPECT_EQ(db.dump(QStringLiteral("notes")), before);
    EXPECT_EQ(sqlite3_total_changes(db.handle()), changes);
    EXPECT_EQ(announcements.size(), 2u);

    CrdtChangeset empty{{QStringLiteral("notes"), {}}};
    crdt.merge(empty);
    EXPECT_EQ(announcements.size(), 2u);
}

TEST_F(SqlCrdtMergeTest, RefusedChangesetsWriteNothing) {
    insertNote(QStringLiteral("n1"), QStringLiteral("local"));
    announcements.clear();
    const QStringList before = db.dump(QStringLiteral("notes"));
    const Hlc canonical = crdt.canonicalTime();
    const Hlc ok = remoteAt(1);

    CrdtRecord injected = noteRecord("n9", "t", ok);
    injected.set(QStringLiteral("title\" = 'x' --"), QStringLiteral("boom"));
    CrdtRecord blob = noteRecord("n9", "t", ok);
    blob.set(QStringLiteral("title"), QByteArray("\x01\x02", 2));
    CrdtRecord misplacedClock = noteRecord("n9", "t", ok);
    misplacedClock.set(QStringLiteral("title"), ok);
    CrdtRecord textClock = noteRecord("n9", "t", ok);
    textClock.set(QStringLiteral("hlc"), ok.toString());

    const std::tuple<QString, CrdtRecord, std::string> cases[] = {
        {QStringLiteral("notes_fts"), noteRecord("n9", "t", ok), "Not a replicated table: notes_fts"},
        {QStringLiteral("sqlite_master"), noteRecord("n9", "t", ok), "Not a replicated table: sqlite_master"},
        {QStringLiteral("notes"), injected, "Unknown column: title\" = 'x' --"},
        {QStringLiteral("notes"), blob, "Unsupported value in column: title"},
        {QStringLiteral("notes"), misplacedClock, "Unsupported value in column: title"},
        {QStringLiteral("notes"), textClock, "Record clock is not a parsed clock"},
        {QStringLiteral("notes"), noteRecord("n9", "t", remoteAt(120'000)),
         "Clock drift of 0:02:00.000000 ms exceeds maximum (0:01:00.000000)"},
        {QStringLiteral("notes"), noteRecord("n9", "t", remoteAt(2, 0, QStringLiteral("node-a"))),
         "Duplicate node: node-a"},
    };
    for (const auto& [table, record, cause] : cases) {
        // A good record first: the refusal must come before it is written.
        CrdtChangeset changeset{{QStringLiteral("notes"), {noteRecord("n1", "remote", ok)}},
                                {table, {record}}};
        try {
            crdt.merge(changeset);
            ADD_FAILURE() << cause;
        } catch (const MergeError& error) {
            EXPECT_EQ(error.cause().toStdString(), cause);
            EXPECT_EQ(error.table(), table);
            EXPECT_EQ(error.message(), error.cause() + QLatin1Char('\n') + table + QStringLiteral(": ") +
                                           formatCrdtRecord(record));
        }
    }
    EXPECT_EQ(db.dump(QStringLiteral("notes")), before);
    EXPECT_TRUE(announcements.empty());
    EXPECT_EQ(crdt.canonicalTime(), canonical);
}

// node_id and modified are the merge's to write. A peer that names them in another spelling, or
// names any column twice, would have its own value stored (SQLite keeps the first of two), and a
// far-future modified clock under this node's id would fail every later local write.
TEST_F(SqlCrdtMergeTest, RecordsCannotSetReplicationColumnsOrNameAColumnTwice) {
    insertNote(QStringLiteral("n1"), QStringLiteral("local"));
    announcements.clear();
    const QStringList before = db.dump(QStringLiteral("notes"));
    const Hlc canonical = crdt.canonicalTime();
    const Hlc ok = remoteAt(1);
    const QString farFuture = remoteAt(10LL * 365 * 24 * 3600 * 1000, 0, QStringLiteral("node-a")).toString();

    const auto withColumn = [&](const char* column, CrdtValue value) {
        CrdtRecord record = noteRecord("n9", "t", ok);
        record.set(QString::fromLatin1(column), std::move(value));
        return record;
    };
    const CrdtRecord twice{{QStringLiteral("id"), QStringLiteral("n9")},
                           {QStringLiteral("title"), QStringLiteral("first")},
                           {QStringLiteral("title"), QStringLiteral("second")},
                           {QStringLiteral("hlc"), ok}};
    const std::pair<CrdtRecord, std::string> cases[] = {
        {withColumn("Modified", farFuture), "Unknown column: Modified"},
        {withColumn("MODIFIED", QStringLiteral("garbage")), "Unknown column: MODIFIED"},
        {withColumn("Node_Id", QStringLiteral("node-a")), "Unknown column: Node_Id"},
        {withColumn("HLC", remoteAt(2)), "Unknown column: HLC"},
        {withColumn("Is_Deleted", qint64(1)), "Unknown column: Is_Deleted"},
        {withColumn("TITLE", QStringLiteral("shadow")), "Unknown column: TITLE"},
        {twice, "Duplicate column: title"},
    };
    for (const auto& [record, cause] : cases) {
        SCOPED_TRACE(cause);
        CrdtChangeset changeset{{QStringLiteral("notes"), {noteRecord("n1", "remote", ok), record}}};
        try {
            crdt.merge(changeset);
            ADD_FAILURE() << "merged";
        } catch (const MergeError& error) {
            EXPECT_EQ(error.cause().toStdString(), cause);
            EXPECT_EQ(error.table(), QStringLiteral("notes"));
        }
    }
    EXPECT_EQ(db.dump(QStringLiteral("notes")), before);
    EXPECT_TRUE(announcements.empty());
    EXPECT_EQ(crdt.canonicalTime(), canonical);

    // Spelled as the schema spells them, they are replaced by the merge's own values.
    CrdtRecord exactSpelling = withColumn("node_id", QStringLiteral("node-a"));
    exactSpelling.set(QStringLiteral("modified"), farFuture);
    CrdtChangeset exact{{QStringLiteral("notes"), {exactSpelling}}};
    crdt.merge(exact);
    const SqlRow merged = note(QStringLiteral("n9"));
    EXPECT_EQ(merged.text(QStringLiteral("node_id")), QStringLiteral("node-b"));
    EXPECT_EQ(merged.text(QStringLiteral("modified")), ok.apply(QStringLiteral("node-a")).toString());
    EXPECT_NO_THROW(insertNote(QStringLiteral("n2"), QStringLiteral("still writable")));
}

TEST_F(SqlCrdtMergeTest, FailingStatementRollsTheWholeMergeBack) {
    // The second record lacks a NOT NULL column; the first must not stay behind.
    CrdtRecord incomplete{{QStringLiteral("id"), QStringLiteral("n2")}, {QStringLiteral("hlc"), remoteAt(2)}};
    CrdtChangeset changeset{{QStringLiteral("notes"), {noteRecord("n1", "t", remoteAt(1)), incomplete}}};
    EXPECT_EQ(errorOf([&] { crdt.merge(changeset); }), "NOT NULL constraint failed: notes.title (code 19)");
    EXPECT_TRUE(db.dump(QStringLiteral("notes")).isEmpty());
    EXPECT_TRUE(announcements.empty());
    EXPECT_EQ(crdt.canonicalTime(), Hlc::zero(QStringLiteral("node-a")));
    EXPECT_NE(sqlite3_get_autocommit(db.handle()), 0);
}

}  // namespace
}  // namespace vellis
