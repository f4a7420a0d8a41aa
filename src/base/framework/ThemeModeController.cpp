#include "base/framework/ThemeModeController.h"

namespace vellis {

ThemeModeController::ThemeModeController(std::shared_ptr<PreferencesStore> store)
    : StateHolder(readStored(*store)), _store(std::move(store)) {}

ThemeMode ThemeModeController::readStored(PreferencesStore& store) {
    return enumValue<ThemeMode>(prefs::themeMode, store.value(prefs::themeMode));
}

void ThemeModeController::set(ThemeMode mode) {
    setState(mode);
    _store->set(prefs::themeMode, enumName(mode));
}

QVariant ThemeModeController::current(const PreferenceRow&) const {
    return enumName(state());
}

void ThemeModeController::apply(const PreferenceRow&, const QVariant& value) {
    if (const std::optional<ThemeMode> mode = enumFromName<ThemeMode>(value.toString())) set(*mode);
}

}  // namespace vellis
