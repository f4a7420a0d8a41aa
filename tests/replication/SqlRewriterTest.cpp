#include "base/sqlite/SqlErrors.h"
#include "replication/SqlRewriter.h"

#include <gtest/gtest.h>

#include <string>

namespace vellis {
namespace {

struct RewriteCase {
    const char* sql;
    int argCount;
    const char* expected;
    SqlStamp stamp;
    const char* table;
};

TEST(SqlRewriterTest, WritesAreStampedInEveryShape) {
    const RewriteCase cases[] = {
        {"INSERT INTO notes (id, title) VALUES (?, ?)", 2,
         "INSERT INTO notes (id, title, hlc, node_id, modified) VALUES (?1, ?2, ?3, ?4, ?5)", SqlStamp::Clock,
         "notes"},
        {"INSERT INTO t (a) VALUES (?1), (?2)", 2,
         "INSERT INTO t (a, hlc, node_id, modified) VALUES (?1, ?3, ?4, ?5), (?2, ?3, ?4, ?5)",
         SqlStamp::Clock, "t"},
        {"INSERT OR REPLACE INTO main.\"my t\" (a) VALUES (1)", 0,
         "INSERT OR REPLACE INTO main.\"my t\" (a, hlc, node_id, modified) VALUES (1, ?1, ?2, ?3)",
         SqlStamp::Clock, "my t"},
        {"REPLACE INTO t (a) VALUES (?1)", 1,
         "REPLACE INTO t (a, hlc, node_id, modified) VALUES (?1, ?2, ?3, ?4)", SqlStamp::Clock, "t"},
        {"INSERT INTO t (id, a) VALUES (?1, ?2) ON CONFLICT (id) DO UPDATE SET a = excluded.a WHERE a <> "
         "excluded.a RETURNING id",
         2,
         "INSERT INTO t (id, a, hlc, node_id, modified) VALUES (?1, ?2, ?3, ?4, ?5) ON CONFLICT (id) DO "
         "UPDATE SET "
         "a = excluded.a, hlc = ?3, node_id = ?4, modified = ?5 WHERE a <> excluded.a RETURNING id",
         SqlStamp::Clock, "t"},
        {"INSERT INTO t (id) VALUES (?1) ON CONFLICT (id) DO NOTHING", 1,
         "INSERT INTO t (id, hlc, node_id, modified) VALUES (?1, ?2, ?3, ?4) ON CONFLICT (id) DO NOTHING",
         SqlStamp::Clock, "t"},
        {"INSERT INTO t (id, a) VALUES (?1, ?2) ON CONFLICT (a) DO NOTHING ON CONFLICT DO UPDATE SET a = 2",
         2,
         "INSERT INTO t (id, a, hlc, node_id, modified) VALUES (?1, ?2, ?3, ?4, ?5) ON CONFLICT (a) DO "
         "NOTHING ON "
         "CONFLICT DO UPDATE SET a = 2, hlc = ?3, node_id = ?4, modified = ?5",
         SqlStamp::Clock, "t"},
        {"INSERT INTO t (a) SELECT x FROM s WHERE y = ? ORDER BY x LIMIT 2", 1,
         "INSERT INTO t (a, hlc, node_id, modified) SELECT *, ?2, ?3, ?4 FROM (SELECT x FROM s WHERE y = ?1 "
         "ORDER "
         "BY x LIMIT 2) WHERE true",
         SqlStamp::Clock, "t"},
        {"INSERT INTO t (a) SELECT x FROM s UNION SELECT y FROM u ON CONFLICT DO NOTHING", 0,
         "INSERT INTO t (a, hlc, node_id, modified) SELECT *, ?1, ?2, ?3 FROM (SELECT x FROM s UNION SELECT "
         "y FROM "
         "u) WHERE true ON CONFLICT DO NOTHING",
         SqlStamp::Clock, "t"},
        {"UPDATE notes SET title = ?, pinned = 1 WHERE id = ? RETURNING id", 2,
         "UPDATE notes SET title = ?1, pinned = 1, hlc = ?3, node_id = ?4, modified = ?5 WHERE id = ?2 "
         "RETURNING id",
         SqlStamp::Clock, "notes"},
        {"UPDATE OR IGNORE notes AS n SET preview = (SELECT text FROM b WHERE b.id = n.id), (x, y) = (1, 2) "
         "FROM b WHERE n.id = ?1",
         1,
         "UPDATE OR IGNORE notes AS n SET preview = (SELECT text FROM b WHERE b.id = n.id), (x, y) = (1, 2), "
         "hlc = "
         "?2, node_id = ?3, modified = ?4 FROM b WHERE n.id = ?1",
         SqlStamp::Clock, "notes"},
        {"UPDATE \"notes\" SET title = 'WHERE; FROM' WHERE id = ?1;", 1,
         "UPDATE \"notes\" SET title = 'WHERE; FROM', hlc = ?2, node_id = ?3, modified = ?4 WHERE id = ?1",
         SqlStamp::Clock, "notes"},
        {"UPDATE t SET a = ?2, b = ? WHERE c = ?1", 2,
         "UPDATE t SET a = ?2, b = ?2, hlc = ?3, node_id = ?4, modified = ?5 WHERE c = ?1", SqlStamp::Clock,
         "t"},
        {"DELETE FROM notes WHERE id = ?1", 1,
         "UPDATE notes SET is_deleted = ?2, hlc = ?3, node_id = ?4, modified = ?5 WHERE id = ?1",
         SqlStamp::Tombstone, "notes"},
        {"DELETE FROM notes -- every one\n", 0,
         "UPDATE notes SET is_deleted = ?1, hlc = ?2, node_id = ?3, modified = ?4", SqlStamp::Tombstone,
         "notes"},
        {"WITH old AS (SELECT id FROM notes WHERE pinned = 0) DELETE FROM notes WHERE id IN (SELECT id FROM "
         "old) "
         "RETURNING id",
         0,
         "WITH old AS (SELECT id FROM notes WHERE pinned = 0) UPDATE notes SET is_deleted = ?1, hlc = ?2, "
         "node_id = "
         "?3, modified = ?4 WHERE id IN (SELECT id FROM old) RETURNING id",
         SqlStamp::Tombstone, "notes"},
        {"CREATE TABLE IF NOT EXISTS notes (id TEXT NOT NULL, title TEXT, PRIMARY KEY (id))", 0,
         "CREATE TABLE IF NOT EXISTS notes (id TEXT NOT NULL, title TEXT, is_deleted INTEGER DEFAULT 0, hlc "
         "TEXT NOT "
         "NULL, node_id TEXT NOT NULL, modified TEXT NOT NULL, PRIMARY KEY (id))",
         SqlStamp::None, "notes"},
        {"CREATE TABLE t (id TEXT PRIMARY KEY, n REAL DEFAULT (1.5), c TEXT CHECK (c IN ('a', 'b'))) STRICT",
         0,
         "CREATE TABLE t (id TEXT PRIMARY KEY, n REAL DEFAULT (1.5), c TEXT CHECK (c IN ('a', 'b')), "
         "is_deleted "
         "INTEGER DEFAULT 0, hlc TEXT NOT NULL, node_id TEXT NOT NULL, modified TEXT NOT NULL) STRICT",
         SqlStamp::None, "t"},
        {"SELECT * FROM notes WHERE id = ? AND x = ?", 2, "SELECT * FROM notes WHERE id = ?1 AND x = ?2",
         SqlStamp::None, ""},
        {"CREATE INDEX IF NOT EXISTS idx ON notes (node_id, modified)", 0,
         "CREATE INDEX IF NOT EXISTS idx ON notes (node_id, modified)", SqlStamp::None, ""},
        {"ALTER TABLE notes ADD COLUMN pending INTEGER NOT NULL DEFAULT 0", 0,
         "ALTER TABLE notes ADD COLUMN pending INTEGER NOT NULL DEFAULT 0", SqlStamp::None, ""},
        {"PRAGMA user_version", 0, "PRAGMA user_version", SqlStamp::None, ""},
    };
    for (const RewriteCase& c : cases) {
        const RewrittenSql result = SqlRewriter::forWrite(QString::fromUtf8(c.sql), c.argCount);
        EXPECT_EQ(result.sql.toStdString(), c.expected) << c.sql;
        EXPECT_EQ(result.stamp, c.stamp) << c.sql;
        EXPECT_EQ(result.affectedTable.toStdString(), c.table) << c.sql;
    }
}

TEST(SqlRewriterTest, RefusesWhatItCannotStampSafely) {
    const std::tuple<const char*, int, const char*> cases[] = {
        {"BEGIN", 0, "Unsupported statement: BEGIN.\nUse transaction() instead."},
        {"COMMIT;", 0, "Unsupported statement: COMMIT.\nUse transaction() instead."},
        {"ROLLBACK", 0, "Unsupported statement: ROLLBACK.\nUse transaction() instead."},
        {"INSERT INTO t DEFAULT VALUES", 0, "Unsupported data source: DEFAULT VALUES"},
        {"DELETE FROM t; DELETE FROM u", 0,
         "Only one statement may be run at a time: DELETE FROM t; DELETE FROM u"},
        {"SELECT 1; DROP TABLE notes", 0,
         "Only one statement may be run at a time: SELECT 1; DROP TABLE notes"},
        {"", 0, "Empty statement: "},
        {"INSERT INTO t VALUES (?1)", 1,
         "Unreadable write statement (INSERT without a column list): INSERT INTO t VALUES (?1)"},
        {"INSERT INTO t (a) VALUES (1) UNION SELECT 2", 0,
         "Unreadable write statement (unexpected text after the rows): INSERT INTO t (a) VALUES (1) UNION "
         "SELECT 2"},
        {"CREATE TABLE t AS SELECT 1", 0,
         "Unreadable write statement (CREATE TABLE without column definitions): CREATE TABLE t AS SELECT 1"},
        {"UPDATE t SET a = (1 WHERE b = 2", 0,
         "Unreadable write statement (unbalanced parentheses): UPDATE t SET a = (1 WHERE b = 2"},
        {"UPDATE t SET hlc = ?1", 1,
         "Replication columns are written by the replication layer only (hlc): UPDATE t SET hlc = ?1"},
        {"INSERT INTO t (id, IS_DELETED) VALUES (?1, ?2)", 2,
         "Replication columns are written by the replication layer only (IS_DELETED): INSERT INTO t (id, "
         "IS_DELETED) "
         "VALUES (?1, ?2)"},
        {"INSERT INTO t (a) VALUES (1) ON CONFLICT (a) DO UPDATE SET \"node_id\" = 'x'", 0,
         "Replication columns are written by the replication layer only (node_id): INSERT INTO t (a) VALUES "
         "(1) ON "
         "CONFLICT (a) DO UPDATE SET \"node_id\" = 'x'"},
        {"CREATE TABLE t (id TEXT, modified TEXT)", 0,
         "Replication columns are written by the replication layer only (modified): CREATE TABLE t (id TEXT, "
         "modified TEXT)"},
        {"CREATE TRIGGER tr AFTER INSERT ON t BEGIN SELECT 1", 0,
         "Statement kind not supported here: CREATE TRIGGER tr AFTER INSERT ON t BEGIN SELECT 1"},
        {"ATTACH DATABASE 'x.db' AS other", 0,
         "Statement kind not supported here: ATTACH DATABASE 'x.db' AS other"},
        {"UPDATE t SET a = ?3 WHERE b = ?1", 1,
         "Statement uses ?3 but 1 arguments were given: UPDATE t SET a = ?3 "
         "WHERE b = ?1"},
        {"UPDATE t SET a = :a", 0, "Named parameters are not supported in writes: UPDATE t SET a = :a"},
        {"UPDATE t SET a = 'x", 0, "Unreadable SQL (unterminated text literal): UPDATE t SET a = 'x"},
    };
    for (const auto& [sql, argCount, message] : cases) {
        try {
            const RewrittenSql result = SqlRewriter::forWrite(QString::fromUtf8(sql), argCount);
            ADD_FAILURE() << "accepted " << sql << " as " << result.sql.toStdString();
        } catch (const UnsupportedSqlException& error) {
            EXPECT_EQ(std::string(error.what()), message) << sql;
        }
    }
}

TEST(SqlRewriterTest, SchemaStatementsOnlyGainReplicationColumns) {
    EXPECT_EQ(SqlRewriter::forSchema(QStringLiteral("CREATE TABLE a (id TEXT, PRIMARY KEY (id))")).sql,
              QStringLiteral(
                  "CREATE TABLE a (id TEXT, is_deleted INTEGER DEFAULT 0, hlc TEXT NOT NULL, node_id TEXT "
                  "NOT NULL, modified TEXT NOT NULL, PRIMARY KEY (id))"));
    // No numbering here: schema statements take no arguments.
    EXPECT_EQ(SqlRewriter::forSchema(QStringLiteral("CREATE INDEX i ON a (id) WHERE id > ?")).sql,
              QStringLiteral("CREATE INDEX i ON a (id) WHERE id > ?"));
    EXPECT_THROW(SqlRewriter::forSchema(QStringLiteral("COMMIT")), UnsupportedSqlException);
}

TEST(SqlRewriterTest, PlaceholderNumberingForReads) {
    const std::pair<const char*, const char*> cases[] = {
        {"SELECT ?, ?5, ?", "SELECT ?1, ?5, ?3"},
        {"SELECT '?' || ? FROM \"a?\" -- ?\n", "SELECT '?' || ?1 FROM \"a?\" -- ?\n"},
        {"SELECT 'unterminated ?", "SELECT 'unterminated ?"},
    };
    for (const auto& [sql, expected] : cases) {
        EXPECT_EQ(SqlRewriter::numberPlaceholders(QString::fromUtf8(sql)).toStdString(), expected);
    }
}

}  // namespace
}  // namespace vellis
