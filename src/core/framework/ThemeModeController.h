#pragma once

#include "core/framework/PreferencesStore.h"
#include "core/framework/StateHolder.h"
#include "core/framework/ThemeMode.h"

#include <QPointer>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

namespace vellis {

// The window's theme mode, persisted under "theme_mode". Start-up reads it before the first frame
// and hands it in, so the first frame is drawn in the right theme; built without it, the
// controller starts dark and loads the stored mode, unless set() came first.
class ThemeModeController : public StateHolder<ThemeMode> {
public:
    static constexpr const char* key = "theme_mode";
    static constexpr ThemeMode fallback = ThemeMode::dark;

    explicit ThemeModeController(std::shared_ptr<PreferencesStore> store,
                                 std::optional<ThemeMode> initial = std::nullopt);

    // The stored mode; dark when absent or when the stored name matches no mode.
    static QCoro::Task<ThemeMode> readStored(PreferencesStore& store);

    void set(ThemeMode mode);

private:
    static QCoro::Task<> load(QPointer<ThemeModeController> self, std::shared_ptr<PreferencesStore> store);

    std::shared_ptr<PreferencesStore> _store;
    bool _userSet = false;
};

}  // namespace vellis
