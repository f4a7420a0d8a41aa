#pragma once

#include "replication/Hlc.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

namespace vellis {

// What the sync controller drives: one pass of push and pull, and the steps of a first sync.
// SyncService is the one the app runs; tests script their own.
class SyncEngine {
public:
    virtual ~SyncEngine() = default;

    virtual QCoro::Task<> push(std::optional<Hlc> skipOwnRowsThrough = std::nullopt,
                               std::optional<Hlc> othersThrough = std::nullopt) = 0;
    virtual QCoro::Task<int> pull(bool includeOwn = false) = 0;
    virtual QCoro::Task<bool> bootstrapFromSnapshot() = 0;
    virtual QCoro::Task<int> syncNow() = 0;
    virtual QCoro::Task<> maybeWriteSnapshot() = 0;
    virtual std::optional<Hlc> restoredOwnThrough() const = 0;
    // The database's canonical clock now.
    virtual QCoro::Task<Hlc> canonicalTime() = 0;
    virtual void setOnPageLanded(std::function<void()> callback) = 0;
    // Nothing is merged, landed or written from now on; a request in flight ends at once.
    virtual void cancel() = 0;
};

}  // namespace vellis
