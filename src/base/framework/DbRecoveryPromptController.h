#pragma once

#include "base/framework/StateHolder.h"

namespace vellis {

// Why the library was set aside at start-up. A damaged file is told apart from a wrong key where
// the file allows it; otherwise it counts as a wrong key.
enum class LibrarySetAsideCause { wrongKey, damaged };

struct DbRecoveryPrompt {
    bool raised = false;
    LibrarySetAsideCause cause = LibrarySetAsideCause::wrongKey;

    bool operator==(const DbRecoveryPrompt&) const = default;
};

// Whether the recovery gate covers the window, and why. Raised when start-up had to set an
// unreadable library aside, so that the person learns why their notes are gone instead of finding
// an empty library; lowered when they choose to go on with the empty one.
class DbRecoveryPromptController : public StateHolder<DbRecoveryPrompt> {
public:
    DbRecoveryPromptController() = default;

    void raise(LibrarySetAsideCause cause) { setState({true, cause}); }
    void confirmReset() { setState({false, state().cause}); }
};

}  // namespace vellis
