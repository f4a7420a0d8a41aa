#pragma once

#include "base/framework/PreferencesStore.h"
#include "base/framework/StateHolder.h"
#include "base/framework/ThemeMode.h"

#include <memory>

namespace vellis {

// The window's theme mode, persisted under "theme_mode". It starts with the stored mode, so the
// first frame is drawn in the right theme.
class ThemeModeController : public StateHolder<ThemeMode> {
public:
    static constexpr const char* key = "theme_mode";
    static constexpr ThemeMode fallback = ThemeMode::dark;

    explicit ThemeModeController(std::shared_ptr<PreferencesStore> store);

    // The stored mode; dark when absent or when the stored name matches no mode.
    static ThemeMode readStored(PreferencesStore& store);

    void set(ThemeMode mode);

private:
    std::shared_ptr<PreferencesStore> _store;
};

}  // namespace vellis
