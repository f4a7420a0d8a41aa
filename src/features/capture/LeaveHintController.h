#pragma once

#include "base/framework/PreferencesStore.h"
#include "base/framework/Provider.h"
#include "base/framework/StateHolder.h"

#include <memory>

namespace vellis {

// The capture view's one-time hint that the user may leave while a note is processed
// (prefs::captureLeaveHintSeen). The state turns true once the hint has been shown in this run.
class LeaveHintController : public StateHolder<bool> {
public:
    explicit LeaveHintController(std::shared_ptr<PreferencesStore> store);

    // Whether the hint was ever shown; true when the store cannot be read, so it is not shown.
    bool wasShown() const;
    // Shows true at once, then stores it; a failed write is ignored.
    void markShown();

private:
    std::shared_ptr<PreferencesStore> _store;
};

extern const Provider<LeaveHintController> leaveHintProvider;

}  // namespace vellis
