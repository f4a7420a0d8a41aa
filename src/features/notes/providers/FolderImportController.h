#pragma once

#include "base/framework/StateHolder.h"
#include "base/framework/TimerFactory.h"
#include "features/notes/providers/FolderImportState.h"

#include <memory>

namespace vellis {

// The app-wide progress of a folder import, so the banner shows the same progress on every
// screen. The import action drives it; a finished or failed import returns to idle 5 s later,
// unless a newer import has started by then.
class FolderImportController : public StateHolder<FolderImportState> {
public:
    static constexpr int resetAfterMs = 5000;

    explicit FolderImportController(TimerFactory& timers = QtTimerFactory::instance());

    void startScanning();
    void beginImport(int total);
    // The action replaces the state with copyWith(done) after each file while importing.
    void update(FolderImportState next) { setState(std::move(next)); }
    void finish(const QString& message);
    void fail(const QString& message);

private:
    void settle(FolderImportPhase phase, const QString& message);

    TimerFactory& _timers;
    int _run = 0;
    std::vector<std::unique_ptr<Timer>> _resets;
};

}  // namespace vellis
