#pragma once

#include "base/framework/PreferenceOwnerPort.h"
#include "base/framework/PreferencesStore.h"
#include "base/framework/StateHolder.h"

#include <memory>

namespace vellis {

// The factor every text in the window is scaled by, persisted under its row (prefs::textScale),
// which gives its range. Like the theme mode it starts with the stored value, so the first frame
// has the right size.
class TextScaleController : public StateHolder<double>, public PreferenceOwnerPort {
public:
    static constexpr double minimum = prefs::textScale.range->minimum;
    static constexpr double maximum = prefs::textScale.range->maximum;
    static constexpr double fallback = std::get<double>(prefs::textScale.fallback);

    explicit TextScaleController(std::shared_ptr<PreferencesStore> store);

    // The stored scale clamped to the range; 1.0 when absent or not a number.
    static double readStored(PreferencesStore& store);
    static double clamp(double scale);

    void set(double scale);

    QVariant current(const PreferenceRow& row) const override;
    void apply(const PreferenceRow& row, const QVariant& value) override;

private:
    std::shared_ptr<PreferencesStore> _store;
};

}  // namespace vellis
