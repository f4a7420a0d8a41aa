#include "core/sync/engine/SyncPoisonException.h"

namespace vellis {

SyncPoisonException::SyncPoisonException(qint64 cursor, const QString& error)
    : VellisError(QStringLiteral("SyncPoisonException(cursor %1): %2").arg(cursor).arg(error)),
      _cursor(cursor),
      _error(error) {}

}  // namespace vellis
