#pragma once

#include "base/sqlite/SqlRow.h"
#include "base/sqlite/SqlValue.h"

#include <QString>

#include <sqlcipher/sqlite3.h>

#include <memory>
#include <vector>

namespace vellis {

// One prepared statement on an open connection, finalized on destruction. Every failure throws
// SqliteException with SQLite's own message.
class SqliteStatement {
public:
    // Throws UnsupportedSqlException when the text holds more than one statement.
    SqliteStatement(sqlite3* db, const QString& sql);
    ~SqliteStatement();
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    bool isReadOnly() const { return sqlite3_stmt_readonly(_stmt) != 0; }
    // Binds args to ?1, ?2, …; more arguments than the statement's placeholders is an error.
    // Bound values are let go once the statement has run.
    void bind(const std::vector<SqlValue>& args);
    // Runs to completion and returns every row.
    std::vector<SqlRow> readAll();
    // Runs to completion and returns the first column of the first row, NULL when there is none.
    SqlValue readValue();
    // Runs to completion, discarding rows; the statement can then be bound and run again.
    void run();

    // Helpers for one-off statements.
    static std::vector<SqlRow> query(sqlite3* db, const QString& sql, const std::vector<SqlValue>& args = {});
    static void execute(sqlite3* db, const QString& sql, const std::vector<SqlValue>& args = {});

private:
    [[noreturn]] void fail() const;
    bool step();
    void finish();
    SqlValue column(int index) const;

    sqlite3* _db;
    sqlite3_stmt* _stmt = nullptr;
};

}  // namespace vellis
