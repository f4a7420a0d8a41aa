#pragma once

#include "base/framework/PreferencesStore.h"
#include "base/framework/StateHolder.h"

#include <memory>

namespace vellis {

// The factor every text in the window is scaled by, 0.85 to 1.4, persisted under "text_scale".
// Like the theme mode it starts with the stored value, so the first frame has the right size.
class TextScaleController : public StateHolder<double> {
public:
    static constexpr const char* key = "text_scale";
    static constexpr double minimum = 0.85;
    static constexpr double maximum = 1.4;
    static constexpr double fallback = 1.0;

    explicit TextScaleController(std::shared_ptr<PreferencesStore> store);

    // The stored scale clamped to the range; 1.0 when absent or not a number.
    static double readStored(PreferencesStore& store);
    static double clamp(double scale);

    void set(double scale);

private:
    std::shared_ptr<PreferencesStore> _store;
};

}  // namespace vellis
