#include "replication/CrdtExecutor.h"

#include "base/sqlite/SqliteStatement.h"
#include "replication/SqlCrdt.h"

namespace vellis {

CrdtExecutor::CrdtExecutor(SqlCrdt& crdt, Hlc clock)
    : _crdt(crdt), _clock(std::move(clock)), _clockText(_clock.toString()) {}

std::vector<SqlRow> CrdtExecutor::query(const QString& sql, const std::vector<SqlValue>& args) {
    return _crdt.query(sql, args);
}

void CrdtExecutor::execute(const QString& sql, const std::vector<SqlValue>& args) {
    const StatementCache::Entry write = _crdt.preparedWrite(sql, int(args.size()));
    const RewrittenSql& rewritten = write.rewritten;
    std::vector<SqlValue> bound;
    bound.reserve(args.size() + 4);
    bound.insert(bound.end(), args.begin(), args.end());
    if (rewritten.stamp == SqlStamp::Tombstone) bound.emplace_back(qint64(1));
    if (rewritten.stamp != SqlStamp::None) {
        bound.emplace_back(_clockText);
        bound.emplace_back(_clock.nodeId());
        bound.emplace_back(_clockText);
    }
    write.statement->bind(bound);
    write.statement->run();
    if (!rewritten.affectedTable.isEmpty() && !_affectedTables.contains(rewritten.affectedTable)) {
        _affectedTables << rewritten.affectedTable;
    }
}

void CrdtExecutor::executeRaw(const QString& sql, const std::vector<SqlValue>& args) {
    const std::shared_ptr<SqliteStatement> statement = _crdt.preparedRaw(sql);
    statement->bind(args);
    statement->run();
}

}  // namespace vellis
