#pragma once

#include "features/shell/NewNoteTarget.h"
#include "router/Destination.h"

namespace vellis {

// The capture view: a new capture for the target, or (reopen) the capture already running; as a
// page, or in the wide layout's reading pane.
struct CaptureScreenArgs {
    static constexpr NavigatorId navigator = NavigatorId::root;
    NewNoteTarget target;
    bool reopen = false;
    bool inPane = false;
    bool operator==(const CaptureScreenArgs&) const = default;
};

}  // namespace vellis
