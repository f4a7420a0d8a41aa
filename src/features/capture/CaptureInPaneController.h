#pragma once

#include "base/framework/Provider.h"
#include "features/shell/NewNoteTarget.h"
#include "features/shell/ValueController.h"

#include <memory>
#include <optional>

namespace vellis {

// Asks the wide layout to show the capture view in the reading pane: a new capture for the
// target, or (reopen) the capture that is already running. None: no capture in the pane.
struct CaptureInPaneRequest {
    bool reopen = false;
    std::optional<NewNoteTarget> target;
    bool operator==(const CaptureInPaneRequest&) const = default;
};

class CaptureInPaneController : public StateHolder<std::optional<CaptureInPaneRequest>> {
public:
    void start(std::optional<NewNoteTarget> target) {
        setState(CaptureInPaneRequest{false, std::move(target)});
    }
    void reopen() { setState(CaptureInPaneRequest{true, std::nullopt}); }
    void clear() { setState(std::nullopt); }
};

// True while a capture view is on screen: set by the view after its first frame, cleared when it
// leaves and when it is disposed.
class CaptureScreenActiveController : public ValueController<bool> {
public:
    CaptureScreenActiveController() : ValueController(false) {}
};

inline const Provider<CaptureInPaneController> captureInPaneProvider{
    "captureInPane", [](Ref&) { return std::make_shared<CaptureInPaneController>(); }};
inline const Provider<CaptureScreenActiveController> captureScreenActiveProvider{
    "captureScreenActive", [](Ref&) { return std::make_shared<CaptureScreenActiveController>(); }};

}  // namespace vellis
