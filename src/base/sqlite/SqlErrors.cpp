#include "base/sqlite/SqlErrors.h"

namespace vellis {

SqliteException::SqliteException(const QString& message, int code)
    : VellisError(QStringLiteral("%1 (code %2)").arg(message).arg(code)), _code(code) {}

}  // namespace vellis
