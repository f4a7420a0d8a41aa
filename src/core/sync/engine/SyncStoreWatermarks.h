#pragma once

#include "core/sync/SyncStore.h"
#include "core/sync/engine/SyncWatermarks.h"

namespace vellis {

// The engine's watermarks kept in the preferences through the sync store, as the app runs it.
// Failures of the store pass through to the engine's caller.
class SyncStoreWatermarks final : public SyncWatermarks {
public:
    explicit SyncStoreWatermarks(PreferencesStore& preferences) : _store(preferences) {}

    qint64 lastPulledCursor() const override { return _store.lastPulledCursor(); }
    void setLastPulledCursor(qint64 cursor) override { _store.setLastPulledCursor(cursor); }
    qint64 lastPushCursor() const override { return _store.lastPushCursor(); }
    void setLastPushCursor(qint64 cursor) override { _store.setLastPushCursor(cursor); }
    std::optional<Hlc> lastPushedHlc() const override { return _store.lastPushedHlc(); }
    void setLastPushedHlc(const Hlc& clock) override { _store.setLastPushedHlc(clock); }

    SyncStore& store() { return _store; }

private:
    SyncStore _store;
};

}  // namespace vellis
