#pragma once

#include "base/sqlite/SqlRow.h"
#include "base/sqlite/SqlValue.h"
#include "replication/Hlc.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace vellis {

class SqlCrdt;

// Runs the statements of one write (a single execute or a whole transaction) under one clock.
// Every INSERT, UPDATE and DELETE is stamped with that clock; the tables written are collected
// for the announcement made after the write.
class CrdtExecutor {
public:
    CrdtExecutor(SqlCrdt& crdt, Hlc clock);

    const Hlc& hlc() const { return _clock; }
    const QStringList& affectedTables() const { return _affectedTables; }

    // Reads only; placeholders numbered as for SqlCrdt::query.
    std::vector<SqlRow> query(const QString& sql, const std::vector<SqlValue>& args = {});
    // One statement, rewritten and stamped. Throws UnsupportedSqlException or SqliteException.
    void execute(const QString& sql, const std::vector<SqlValue>& args = {});
    // One statement run exactly as written, for tables outside replication such as the full-text
    // index. It takes no stamp and is not announced; a write to a replicated table is refused.
    void executeRaw(const QString& sql, const std::vector<SqlValue>& args = {});

private:
    SqlCrdt& _crdt;
    Hlc _clock;
    QString _clockText;
    QStringList _affectedTables;
};

}  // namespace vellis
