#include "replication/CrdtExecutor.h"

#include "replication/SqlCrdt.h"
#include "core/data/sqlite/SqlErrors.h"
#include "replication/SqlRewriter.h"
#include "replication/SqlStatement.h"
#include "core/data/sqlite/SqliteStatement.h"

namespace vellis {

CrdtExecutor::CrdtExecutor(SqlCrdt& crdt, Hlc clock)
    : _crdt(crdt), _clock(std::move(clock)), _clockText(_clock.toString()) {}

std::vector<SqlRow> CrdtExecutor::query(const QString& sql, const std::vector<SqlValue>& args) {
    return _crdt.query(sql, args);
}

void CrdtExecutor::execute(const QString& sql, const std::vector<SqlValue>& args) {
    const RewrittenSql rewritten = SqlRewriter::forWrite(sql, int(args.size()));
    std::vector<SqlValue> bound = args;
    if (rewritten.stamp == SqlStamp::Tombstone) bound.emplace_back(qint64(1));
    if (rewritten.stamp != SqlStamp::None) {
        bound.emplace_back(_clockText);
        bound.emplace_back(_clock.nodeId());
        bound.emplace_back(_clockText);
    }
    SqliteStatement::execute(_crdt.db(), rewritten.sql, bound);
    if (!rewritten.affectedTable.isEmpty() && !_affectedTables.contains(rewritten.affectedTable)) {
        _affectedTables << rewritten.affectedTable;
    }
}

void CrdtExecutor::executeRaw(const QString& sql, const std::vector<SqlValue>& args) {
    const SqlStatement statement = SqlStatement::recognise(sql);
    if (statement.kind == SqlStatementKind::TransactionControl) {
        throw UnsupportedSqlException(
            QStringLiteral("Unsupported statement: %1.\nUse transaction() instead.").arg(statement.text));
    }
    if (statement.isWrite() && _crdt.getTables().contains(statement.table, Qt::CaseInsensitive)) {
        throw UnsupportedSqlException(
            QStringLiteral("Raw statements may not write the replicated table %1: %2")
                .arg(statement.table, statement.text));
    }
    SqliteStatement::execute(_crdt.db(), statement.text, args);
}

}  // namespace vellis
