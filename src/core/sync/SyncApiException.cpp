#include "core/sync/SyncApiException.h"

namespace vellis {

SyncApiException::SyncApiException(int statusCode, QString error)
    : VellisError(QStringLiteral("SyncApiException(%1): %2").arg(statusCode).arg(error)),
      _statusCode(statusCode),
      _error(std::move(error)) {}

}  // namespace vellis
