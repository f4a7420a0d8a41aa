#pragma once

#include "replication/Hlc.h"

#include <QtGlobal>

#include <optional>

namespace vellis {

// What the sync engine remembers between runs: how far it pulled the service's log, the last
// cursor the service gave one of its pushes, and the clock through which its own rows are on the
// service. Reads and writes are synchronous; a write has happened when it returns.
class SyncWatermarks {
public:
    virtual ~SyncWatermarks() = default;

    virtual qint64 lastPulledCursor() const = 0;
    virtual void setLastPulledCursor(qint64 cursor) = 0;
    virtual qint64 lastPushCursor() const = 0;
    virtual void setLastPushCursor(qint64 cursor) = 0;
    // Nothing until the first push landed: every own row is then pending.
    virtual std::optional<Hlc> lastPushedHlc() const = 0;
    virtual void setLastPushedHlc(const Hlc& clock) = 0;
};

}  // namespace vellis
