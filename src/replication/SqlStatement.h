#pragma once

#include "replication/SqlTokenizer.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace vellis {

enum class SqlStatementKind {
    CreateTable,
    Insert,
    Update,
    Delete,
    TransactionControl,  // BEGIN, COMMIT, END, ROLLBACK, SAVEPOINT, RELEASE
    PassThrough,         // SELECT, VALUES, CREATE INDEX / VIRTUAL TABLE, ALTER, DROP, PRAGMA, EXPLAIN
};

// One statement read far enough to stamp it: its kind, target table and the places where the
// replication layer adds columns, values and assignments. Offsets are into `text`.
struct SqlStatement {
    SqlStatementKind kind = SqlStatementKind::PassThrough;
    QString text;  // the statement without surrounding blanks and without its trailing ";"
    std::vector<SqlToken> tokens;
    QString table;  // target of a write or the created table, unquoted, without schema

    // CREATE TABLE: after the last column definition.
    int columnDefsEnd = -1;
    // INSERT: before the ")" of the target column list, and before the ")" of every VALUES row.
    int targetColumnsEnd = -1;
    std::vector<int> valuesRowEnds;
    // INSERT … SELECT: the source, [begin, end).
    std::optional<std::pair<int, int>> selectSource;
    bool defaultValues = false;
    // UPDATE and every upsert DO UPDATE: after the last assignment.
    std::vector<int> setListEnds;
    // DELETE: the "DELETE FROM" words [begin, end), and the end of the table name, alias and index hint.
    std::pair<int, int> deleteVerb{-1, -1};
    int deleteTargetEnd = -1;

    // Columns the statement names as written or created.
    QStringList writtenColumns;

    bool isWrite() const {
        return kind == SqlStatementKind::CreateTable || kind == SqlStatementKind::Insert ||
               kind == SqlStatementKind::Update || kind == SqlStatementKind::Delete;
    }

    // Reads exactly one statement (a trailing ";" is allowed). Throws UnsupportedSqlException for
    // text that holds more than one statement, an unreadable token, a statement kind the layer does
    // not run, and a write whose shape it cannot read.
    static SqlStatement recognise(const QString& sql);
};

}  // namespace vellis
