#pragma once

#include <QString>

namespace vellis {

// What the rewritten statement expects after the caller's own arguments.
enum class SqlStamp {
    None,
    Clock,      // clock text, node id, clock text (for hlc, node_id, modified)
    Tombstone,  // 1, clock text, node id, clock text (for is_deleted, hlc, node_id, modified)
};

struct RewrittenSql {
    QString sql;
    SqlStamp stamp = SqlStamp::None;
    QString affectedTable;  // empty when the statement writes no table
};

// Turns the statements callers write into the ones that keep replication working: every written
// row carries the write's clock, a DELETE leaves a tombstone, a created table gains the replication
// columns. All refusals throw UnsupportedSqlException and mean nothing may run.
class SqlRewriter {
public:
    // One statement of a write executor, called with argCount arguments. The stamp arguments
    // become ?argCount+1 … so they never collide with the caller's.
    static RewrittenSql forWrite(const QString& sql, int argCount);
    // Schema creation and upgrade: CREATE TABLE gains the replication columns; any other
    // statement runs as written.
    static RewrittenSql forSchema(const QString& sql);
    // Every bare "?" becomes "?k", k its position among all placeholders counting from 1;
    // numbered ones keep their number. Text that does not tokenize is returned as given.
    static QString numberPlaceholders(const QString& sql);
};

}  // namespace vellis
