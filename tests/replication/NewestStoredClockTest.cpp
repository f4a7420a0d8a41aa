#include "replication/HlcErrors.h"
#include "replication/SqlCrdt.h"

#include "ManualClock.h"
#include "ReplicationTestSupport.h"

#include <gtest/gtest.h>

#include <random>

namespace vellis {
namespace {

using testing::ManualClock;
using testing::TestDatabase;

const QString kNode = QStringLiteral("node-here");

QString quoted(const QString& name) {
    return QLatin1Char('"') + name + QLatin1Char('"');
}

// The newest stored clock as the layer found it by reading every row: the largest modified value
// over all replicated tables in SQLite's order, stepping down past values that are not clock texts.
QString scannedNewestClock(sqlite3* db, const QStringList& tables) {
    if (tables.isEmpty()) return Hlc::zero(kNode).toString();
    QStringList perTable, perTableBelow;
    for (const QString& table : tables) {
        perTable << QStringLiteral("SELECT max(modified) AS modified FROM %1").arg(quoted(table));
        perTableBelow << perTable.back() + QStringLiteral(" WHERE modified < ?1");
    }
    const QString largest = QStringLiteral("SELECT max(modified) AS modified FROM (%1)");
    const QString first = largest.arg(perTable.join(QStringLiteral(" UNION ALL ")));
    const QString next = largest.arg(perTableBelow.join(QStringLiteral(" UNION ALL ")));
    SqlValue value = SqliteStatement::query(db, first).front().value(QStringLiteral("modified"));
    while (!isNull(value)) {
        if (const QString* text = std::get_if<QString>(&value)) {
            try {
                return Hlc::parse(*text).toString();
            } catch (const HlcFormatException&) {
            }
        }
        value = SqliteStatement::query(db, next, {value}).front().value(QStringLiteral("modified"));
    }
    return Hlc::zero(kNode).toString();
}

void expectSameAsScan(TestDatabase& db) {
    ManualClock clock(1'741'083'330'123);
    SqlCrdt crdt(db.handle(), clock);
    crdt.init(kNode);
    EXPECT_EQ(crdt.canonicalTime().toString(), scannedNewestClock(db.handle(), crdt.getTables()));
}

QString clockText(int second, int counter, const QString& node) {
    return Hlc((1'741'083'300'000LL + second * 1000LL) * 1000, counter, node).toString();
}

QString sqlText(const QString& text) {
    return QLatin1Char('\'') + QString(text).replace(QLatin1Char('\''), QStringLiteral("''")) +
           QLatin1Char('\'');
}

// Tables as the note store has them: replication columns (node_id and modified NOT NULL) and the
// sync index leading with (node_id, modified) on "notes" and "blocks"; "tags" has no such index,
// "loose" allows NULL in both columns and has the index, "partial" has only a partial one.
void createTables(TestDatabase& db) {
    db.createNoteSchema();
    CrdtTableExecutor schema(db.handle());
    schema.execute(QStringLiteral("CREATE TABLE tags (id TEXT NOT NULL, PRIMARY KEY (id))"));
    schema.execute(QStringLiteral("CREATE INDEX notes_sync ON notes (node_id, modified)"));
    schema.execute(QStringLiteral("CREATE INDEX blocks_sync ON blocks (node_id, modified, id)"));
    // Made by hand: the layer refuses replication columns in a CREATE TABLE.
    for (const char* sql : {"CREATE TABLE loose (id TEXT PRIMARY KEY, hlc TEXT, node_id TEXT, modified TEXT, "
                            "is_deleted INTEGER)",
                            "CREATE INDEX loose_sync ON loose (node_id, modified)",
                            "CREATE TABLE partial (id TEXT PRIMARY KEY, hlc TEXT, node_id TEXT, modified "
                            "TEXT, is_deleted INTEGER)",
                            "CREATE INDEX partial_sync ON partial (node_id, modified) WHERE id > 'm'"}) {
        SqliteStatement::execute(db.handle(), QString::fromLatin1(sql));
    }
}

void store(TestDatabase& db, const QString& table, const QString& id, const QString& node,
           const QString& modified) {
    const QString title = table == QLatin1String("notes") ? QStringLiteral(", title") : QString();
    const QString titleValue = table == QLatin1String("notes") ? QStringLiteral(", 't'") : QString();
    const QString noteId = table == QLatin1String("blocks") ? QStringLiteral(", note_id") : QString();
    const QString noteIdValue = table == QLatin1String("blocks") ? QStringLiteral(", 'n'") : QString();
    SqliteStatement::execute(
        db.handle(), QStringLiteral("INSERT INTO %1 (id, hlc, node_id, modified%2%3) "
                                    "VALUES (%4, 'h', %5, %6%7%8)")
                         .arg(table, title, noteId, sqlText(id), node, modified, titleValue, noteIdValue));
}

struct Row {
    const char* table;
    const char* node;      // SQL literal
    const char* modified;  // SQL literal
};

TEST(NewestStoredClock, EqualsTheNewestClockFoundByReadingEveryRow) {
    const std::string c1 = sqlText(clockText(1, 0, QStringLiteral("node-a"))).toStdString();
    const std::string c2 = sqlText(clockText(2, 0, QStringLiteral("node-b"))).toStdString();
    const std::string c3 = sqlText(clockText(3, 5, QStringLiteral("node-a"))).toStdString();
    const std::string c4 = sqlText(clockText(4, 0, QStringLiteral("node-c"))).toStdString();
    struct Case {
        const char* name;
        std::vector<Row> rows;
    };
    const Case cases[] = {
        {"no rows", {}},
        {"one row", {{"notes", "'node-a'", c1.c_str()}}},
        {"newest of several nodes, not the first node id",
         {{"notes", "'node-a'", c1.c_str()},
          {"notes", "'node-b'", c2.c_str()},
          {"notes", "'node-a'", c3.c_str()},
          {"notes", "'node-z'", c1.c_str()}}},
        {"newest in a table without a sync index",
         {{"notes", "'node-a'", c3.c_str()}, {"tags", "'node-c'", c4.c_str()}}},
        {"newest in a table whose sync index is partial",
         {{"notes", "'node-a'", c1.c_str()}, {"partial", "'node-b'", c2.c_str()}}},
        {"newest under a NULL node id", {{"loose", "NULL", c4.c_str()}, {"loose", "'node-a'", c3.c_str()}}},
        {"NULL modified values",
         {{"loose", "'node-a'", "NULL"}, {"loose", "NULL", "NULL"}, {"blocks", "'b'", c1.c_str()}}},
        {"a node id that is a blob", {{"loose", "X'00FF'", c4.c_str()}, {"loose", "'node-a'", c2.c_str()}}},
        {"a newer value that is not a clock",
         {{"notes", "'node-a'", c1.c_str()},
          {"notes", "'node-b'", "'zzz'"},
          {"blocks", "'node-b'", c2.c_str()}}},
        {"values that are not clocks on every node, above and below the clocks",
         {{"notes", "'node-a'", "'zzz'"},
          {"notes", "'node-b'", "'zzz'"},
          {"blocks", "'node-c'", "X'00'"},
          {"notes", "'node-a'", "42"},
          {"loose", "NULL", "'2025-13-01T00:00:00.000Z-0000-x'"},
          {"notes", "'node-b'", c2.c_str()},
          {"notes", "'node-a'", "''"}}},
        {"no value is a clock", {{"notes", "'node-a'", "'garbage'"}, {"blocks", "'node-b'", "7"}}},
        {"the same clock in two tables",
         {{"notes", "'node-a'", c3.c_str()}, {"blocks", "'node-a'", c3.c_str()}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestDatabase db;
        createTables(db);
        int id = 0;
        for (const Row& row : c.rows) {
            store(db, QString::fromLatin1(row.table), QStringLiteral("r%1").arg(id++),
                  QString::fromLatin1(row.node), QString::fromLatin1(row.modified));
        }
        expectSameAsScan(db);
    }

    TestDatabase withoutTables;
    expectSameAsScan(withoutTables);
}

// Many nodes and rows in every table, now and then a value that is not a clock.
TEST(NewestStoredClock, EqualsTheScanOverGeneratedStores) {
    for (const unsigned seed : {1u, 2u, 3u, 4u, 5u}) {
        SCOPED_TRACE(seed);
        std::mt19937 random(seed);
        const auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
        TestDatabase db;
        createTables(db);
        const QStringList tables = {"notes", "blocks", "tags", "loose", "partial"};
        SqliteStatement::execute(db.handle(), QStringLiteral("BEGIN"));
        for (int i = 0; i < 600; ++i) {
            const QString table = tables.at(pick(tables.size()));
            const QString node = QStringLiteral("node-%1").arg(pick(7));
            QString modified = sqlText(clockText(pick(100000), pick(3), node));
            if (pick(40) == 0) modified = QStringList{"'zzz'", "X'01'", "3", "''", "'2025'"}.at(pick(5));
            const bool nullable = table == QLatin1String("loose") || table == QLatin1String("partial");
            const QString nodeLiteral = nullable && pick(10) == 0 ? QStringLiteral("NULL") : sqlText(node);
            store(db, table, QStringLiteral("r%1").arg(i), nodeLiteral, modified);
        }
        SqliteStatement::execute(db.handle(), QStringLiteral("COMMIT"));
        expectSameAsScan(db);
    }
}

}  // namespace
}  // namespace vellis
