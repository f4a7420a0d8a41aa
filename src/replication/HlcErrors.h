#pragma once

#include "base/framework/VellisError.h"

#include <QString>
#include <QtGlobal>

namespace vellis {

// A local tick or an adopted remote clock lies too far ahead of the wall clock.
class ClockDriftException : public VellisError {
public:
    explicit ClockDriftException(qint64 driftUs);
    const char* typeName() const override { return "ClockDriftException"; }
    qint64 driftUs() const { return _driftUs; }

private:
    qint64 _driftUs;
};

// More events in one instant than the counter can tell apart.
class OverflowException : public VellisError {
public:
    explicit OverflowException(int counter);
    const char* typeName() const override { return "OverflowException"; }
    int counter() const { return _counter; }

private:
    int _counter;
};

// A remote clock claims to come from this node and is newer than anything this node wrote.
class DuplicateNodeException : public VellisError {
public:
    explicit DuplicateNodeException(const QString& nodeId);
    const char* typeName() const override { return "DuplicateNodeException"; }
    QString nodeId() const { return _nodeId; }

private:
    QString _nodeId;
};

// A clock text that does not read as instant, counter and node id.
VELLIS_DECLARE_ERROR(HlcFormatException, VellisError);

// The duration text form: hours ":" minutes ":" seconds "." microseconds, e.g. 0:01:00.000000.
QString formatDurationUs(qint64 us);

}  // namespace vellis
