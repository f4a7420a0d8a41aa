#include "replication/CrdtTableExecutor.h"

#include "base/sqlite/SqliteStatement.h"
#include "replication/SqlRewriter.h"

namespace vellis {

void CrdtTableExecutor::execute(const QString& sql) {
    SqliteStatement::execute(_db, SqlRewriter::forSchema(sql).sql);
}

}  // namespace vellis
