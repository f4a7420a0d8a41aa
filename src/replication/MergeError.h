#pragma once

#include "base/framework/VellisError.h"
#include "replication/CrdtChangeset.h"

#include <QString>

namespace vellis {

// An incoming changeset was refused before anything was written. The text is the cause's text,
// a line break, the table name, ": " and the record.
class MergeError : public VellisError {
public:
    MergeError(const QString& cause, const QString& causeType, const QString& table,
               const CrdtRecord& record);
    const char* typeName() const override { return "MergeError"; }

    const QString& cause() const { return _cause; }
    // The type name of the failure that caused the refusal, e.g. ClockDriftException.
    const QString& causeType() const { return _causeType; }
    const QString& table() const { return _table; }
    const CrdtRecord& record() const { return _record; }

private:
    QString _cause;
    QString _causeType;
    QString _table;
    CrdtRecord _record;
};

}  // namespace vellis
