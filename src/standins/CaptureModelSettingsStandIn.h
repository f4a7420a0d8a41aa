#pragma once

#include "core/framework/StateHolder.h"
#include "features/capture/providers/CaptureModelSettings.h"

namespace vellis {

// Holds the model settings until the persisted capture settings take over this entry: it starts
// with their defaults, stores nothing and loads nothing. The model entries follow its changes as
// they will follow the real settings.
class CaptureModelSettingsStandIn : public StateHolder<CaptureModelSettings> {
public:
    using StateHolder::StateHolder;

    void set(CaptureModelSettings settings) { setState(std::move(settings)); }
};

}  // namespace vellis
