#include "replication/MergeError.h"

namespace vellis {

MergeError::MergeError(const QString& cause, const QString& causeType, const QString& table,
                       const CrdtRecord& record)
    : VellisError(cause + QLatin1Char('\n') + table + QStringLiteral(": ") + formatCrdtRecord(record)),
      _cause(cause),
      _causeType(causeType),
      _table(table),
      _record(record) {}

}  // namespace vellis
