#pragma once

#include "base/framework/VellisError.h"

namespace vellis {

// A statement the replication layer will not run: unreadable, several at once, transaction
// control, or a write it cannot stamp.
VELLIS_DECLARE_ERROR(UnsupportedSqlException, VellisError);

// A failure reported by SQLite; the text ends with "(code N)", N the primary result code.
class SqliteException : public VellisError {
public:
    SqliteException(const QString& message, int code);
    const char* typeName() const override { return "SqliteException"; }
    int code() const { return _code; }

private:
    int _code;
};

}  // namespace vellis
