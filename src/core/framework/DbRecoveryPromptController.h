#pragma once

#include "core/framework/StateHolder.h"

namespace vellis {

// Whether the recovery gate covers the window. Raised when start-up had to set an unreadable
// library aside, so that the person learns why their notes are gone instead of finding an empty
// library; lowered when they choose to go on with the empty one.
class DbRecoveryPromptController : public StateHolder<bool> {
public:
    DbRecoveryPromptController() : StateHolder(false) {}

    void raise() { setState(true); }
    void confirmReset() { setState(false); }
};

}  // namespace vellis
