#include "replication/CrdtTableExecutor.h"

#include "replication/SqlRewriter.h"
#include "core/data/sqlite/SqliteStatement.h"

namespace vellis {

void CrdtTableExecutor::execute(const QString& sql) {
    SqliteStatement::execute(_db, SqlRewriter::forSchema(sql).sql);
}

}  // namespace vellis
