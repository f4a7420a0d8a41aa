#include "base/sqlite/SqlErrors.h"
#include "replication/SqlCrdt.h"
#include "replication/StatementCache.h"

#include "ManualClock.h"
#include "ReplicationTestSupport.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace vellis {
namespace {

using testing::ManualClock;
using testing::TestDatabase;

StatementCache::Entry prepare(sqlite3* db, const QString& sql) {
    return {std::make_shared<SqliteStatement>(db, sql), {}};
}

TEST(StatementCache, ReusesAStatementUntilTheSchemaChanges) {
    TestDatabase db;
    SqliteStatement::execute(db.handle(), QStringLiteral("CREATE TABLE t (a)"));
    StatementCache cache(db.handle());
    const auto select = [&] {
        return cache.find(QStringLiteral("select"), [&] { return prepare(db.handle(), "SELECT * FROM t"); });
    };
    const auto first = select().statement;
    EXPECT_EQ(select().statement, first);
    EXPECT_EQ(cache.madeCount(), 1);

    SqliteStatement::execute(db.handle(), QStringLiteral("ALTER TABLE t ADD COLUMN b"));
    const auto afterChange = select().statement;
    EXPECT_NE(afterChange, first);
    EXPECT_EQ(cache.madeCount(), 2);
    EXPECT_EQ(cache.size(), 1);
    EXPECT_EQ(select().statement, afterChange);
}

TEST(StatementCache, WhenFullTheLeastRecentlyUsedGoes) {
    TestDatabase db;
    StatementCache cache(db.handle(), 2);
    QStringList made;
    const auto use = [&](const QString& key) {
        return cache.find(key, [&] {
            made << key;
            return prepare(db.handle(), QStringLiteral("SELECT '%1'").arg(key));
        });
    };
    use("a");
    use("b");
    use("a");
    const auto inUse = use("c").statement;  // "b" goes
    use("a");
    use("b");  // made again; "c" goes, and stays usable while held
    EXPECT_EQ(made, (QStringList{"a", "b", "c", "b"}));
    EXPECT_EQ(cache.size(), 2);
    EXPECT_EQ(inUse->readValue(), SqlValue(QStringLiteral("c")));
}

TEST(StatementCache, AFailingMakeKeepsNothing) {
    TestDatabase db;
    StatementCache cache(db.handle());
    EXPECT_THROW(cache.find("bad", [&] { return prepare(db.handle(), "SELECT * FROM missing"); }),
                 SqliteException);
    EXPECT_EQ(cache.size(), 0);
    SqliteStatement::execute(db.handle(), QStringLiteral("CREATE TABLE missing (a)"));
    EXPECT_NO_THROW(cache.find("bad", [&] { return prepare(db.handle(), "SELECT * FROM missing"); }));
}

// What the layer decided from the schema goes with the statements: a raw write that was allowed
// while its table stood outside replication is refused once the table is replicated.
TEST(StatementCacheInTheLayer, ADecisionMadeBeforeASchemaChangeIsNotReused) {
    ManualClock clock(1'741'083'330'123);
    TestDatabase db;
    db.createNoteSchema();
    SqliteStatement::execute(db.handle(), QStringLiteral("CREATE TABLE later (id TEXT PRIMARY KEY, x TEXT)"));
    SqlCrdt crdt(db.handle(), clock);
    crdt.init(QStringLiteral("node-a"));
    const QString raw = QStringLiteral("INSERT INTO later (id, x) VALUES (?1, 'raw')");
    crdt.transaction([&](CrdtExecutor& tx) { tx.executeRaw(raw, {QStringLiteral("r1")}); });

    for (const char* column : {"is_deleted INTEGER", "hlc TEXT", "node_id TEXT", "modified TEXT"}) {
        SqliteStatement::execute(db.handle(), QStringLiteral("ALTER TABLE later ADD COLUMN %1").arg(column));
    }
    EXPECT_THROW(crdt.transaction([&](CrdtExecutor& tx) { tx.executeRaw(raw, {QStringLiteral("r2")}); }),
                 UnsupportedSqlException);
    EXPECT_EQ(db.rows(QStringLiteral("SELECT id FROM later")).size(), 1u);
}

// The stamp's placeholders follow the caller's arguments, so the same text written with another
// number of arguments is another statement.
TEST(StatementCacheInTheLayer, TheSameTextWithMoreArgumentsIsStampedAfterThem) {
    ManualClock clock(1'741'083'330'123);
    TestDatabase db;
    db.createNoteSchema();
    SqlCrdt crdt(db.handle(), clock);
    crdt.init(QStringLiteral("node-a"));
    const QString insert = QStringLiteral("INSERT INTO notes (id, title) VALUES (?1, ?2)");
    crdt.execute(insert, {QStringLiteral("n1"), QStringLiteral("one")});
    crdt.execute(insert, {QStringLiteral("n2"), QStringLiteral("two"), QStringLiteral("unused")});
    crdt.execute(insert, {QStringLiteral("n3"), QStringLiteral("three")});
    const auto rows = db.rows(QStringLiteral("SELECT id, hlc, node_id, modified FROM notes ORDER BY id"));
    ASSERT_EQ(rows.size(), 3u);
    for (const SqlRow& row : rows) {
        SCOPED_TRACE(row.text("id").toStdString());
        EXPECT_EQ(row.text("node_id"), QStringLiteral("node-a"));
        EXPECT_EQ(row.text("hlc"), row.text("modified"));
        EXPECT_TRUE(row.text("hlc").endsWith(QStringLiteral("-node-a")));
    }
}

}  // namespace
}  // namespace vellis
