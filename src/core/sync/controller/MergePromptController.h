#pragma once

#include "base/framework/StateHolder.h"

namespace vellis {

// True while the first-sync merge choice waits for the person; the root view asks when it turns
// true.
class MergePromptController : public StateHolder<bool> {
public:
    MergePromptController() : StateHolder(false) {}
    void show() { setState(true); }
    void hide() { setState(false); }
};

}  // namespace vellis
