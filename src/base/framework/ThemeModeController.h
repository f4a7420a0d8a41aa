#pragma once

#include "base/framework/PreferenceOwnerPort.h"
#include "base/framework/PreferencesStore.h"
#include "base/framework/StateHolder.h"
#include "base/framework/ThemeMode.h"

#include <memory>

namespace vellis {

// The window's theme mode, persisted under its row (prefs::themeMode). It starts with the stored
// mode, so the first frame is drawn in the right theme.
class ThemeModeController : public StateHolder<ThemeMode>, public PreferenceOwnerPort {
public:
    static constexpr ThemeMode fallback = fallbackEnum<ThemeMode>(prefs::themeMode);

    explicit ThemeModeController(std::shared_ptr<PreferencesStore> store);

    // The stored mode; dark when absent or when the stored name matches no mode.
    static ThemeMode readStored(PreferencesStore& store);

    void set(ThemeMode mode);

    QVariant current(const PreferenceRow& row) const override;
    void apply(const PreferenceRow& row, const QVariant& value) override;

private:
    std::shared_ptr<PreferencesStore> _store;
};

}  // namespace vellis
